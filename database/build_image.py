#!/usr/bin/env python3
"""Builds the empty main database telmora.gdb and its backup telmora.gbk.

With --plain, builds only a database from the scripts (no admin login, no
backup): the older databases the upgrade tests start from. --leave-out drops
the script lines that begin with a given text (e.g. a version row that an
older schema cannot take).

Runs the SQL scripts through isql-fb as user TELMORA (embedded engine), adds
the "admin" login with the hash computed by tlm_pwhash, then backs the database
up with gbak. Both tools are started by fbrun, which prepares our own Firebird
root and lock folder (no server, no system lock folder involved). Files are
written under a temporary name and renamed only when everything succeeded.
"""
import argparse
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
import fbimage  # noqa: E402

def sql_literal(text):
    return "'" + text.replace("'", "''") + "'"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--fbrun", required=True)
    ap.add_argument("--pwhash")
    ap.add_argument("--admin-password")
    ap.add_argument("--out-dir", required=True)
    ap.add_argument("--name", default="telmora")
    ap.add_argument("--plain", action="store_true")
    ap.add_argument("--leave-out", action="append", default=[])
    ap.add_argument("scripts", nargs="+")
    a = ap.parse_args()

    out = os.path.abspath(a.out_dir)
    root = os.path.join(out, "fbroot")
    # fbrun hands the user to the tool it starts; the embedded engine of the
    # build's private root asks for no password.
    env = dict(os.environ)
    env.pop("ISC_PASSWORD", None)
    env.update(ISC_USER="TELMORA")

    os.makedirs(out, exist_ok=True)
    gdb = os.path.join(out, a.name + ".gdb")
    gbk = os.path.join(out, a.name + ".gbk")
    tmp_gdb = gdb + ".tmp"
    tmp_gbk = gbk + ".tmp"
    for f in (tmp_gdb, tmp_gbk):
        if os.path.exists(f):
            os.remove(f)

    admin_hash = None
    if not a.plain:
        admin_hash = subprocess.run([a.pwhash, a.admin_password], check=True,
                                    capture_output=True, text=True).stdout.strip()

    parts = ["SET SQL DIALECT 1;", "SET NAMES UTF8;",
             "CREATE DATABASE %s USER 'TELMORA' PAGE_SIZE 8192 "
             "DEFAULT CHARACTER SET WIN1252;" % sql_literal(tmp_gdb)]
    for s in a.scripts:
        with open(s, encoding="utf-8") as f:
            lines = [l for l in f.read().splitlines()
                     if not any(l.startswith(t) for t in a.leave_out)]
            parts.append("\n".join(lines))
    if admin_hash is not None:
        parts.append("INSERT INTO F_INFIRM (MIFID, PASSLOG, PASSMOT) VALUES (NULL, 'admin', %s);"
                     % sql_literal(admin_hash))
    parts.append("COMMIT;")
    script = os.path.join(out, a.name + "_image.sql")
    with open(script, "w", encoding="utf-8") as f:
        f.write("\n".join(parts) + "\n")

    r = subprocess.run([a.fbrun, root, "isql-fb", "-q", "-b", "-i", script], env=env,
                       capture_output=True, text=True)
    # Dialect 1 warns on every DATE column ("DATE data type is now called
    # TIMESTAMP"); -b stops at the first real error and sets the exit code.
    errors = [l for l in r.stderr.splitlines()
              if l.strip() and "DATE data type is now called TIMESTAMP" not in l
              and "SQL warning code" not in l]
    os.remove(script)  # holds the admin hash: not left lying around
    if r.returncode != 0 or errors:
        sys.stderr.write(r.stdout + r.stderr)
        return 1

    if a.plain:
        os.replace(tmp_gdb, gdb)
        return 0

    return fbimage.back_up_and_publish(a.fbrun, root, env, gdb, gbk)


if __name__ == "__main__":
    sys.exit(main())
