"""What the image scripts share: the last step of a build."""
import os
import subprocess
import sys


def back_up_and_publish(fbrun, root, env, gdb, gbk):
    """Backs up gdb + ".tmp" into gbk + ".tmp" with gbak (through fbrun and the
    build's private root), then renames both into place. Returns the script's
    exit code: 1, with the tool's output, when gbak fails (nothing renamed)."""
    tmp_gdb, tmp_gbk = gdb + ".tmp", gbk + ".tmp"
    r = subprocess.run([fbrun, root, "gbak", "-b", tmp_gdb, tmp_gbk], env=env,
                       capture_output=True, text=True)
    if r.returncode != 0:
        sys.stderr.write(r.stdout + r.stderr)
        return 1
    os.replace(tmp_gdb, gdb)
    os.replace(tmp_gbk, gbk)
    return 0
