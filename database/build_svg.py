#!/usr/bin/env python3
"""Builds the empty backup catalogue ORV_Svg.gdb and its backup ORV_Svg.gbk.

Dialect 3, default character set ISO8859_1, owned by SYSDBA (the programs
connect to it as SYSDBA). Runs isql-fb and gbak through fbrun with the
build's private Firebird root; files are renamed into place only when
everything succeeded.
"""
import argparse
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
import fbimage  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--fbrun", required=True)
    ap.add_argument("--out-dir", required=True)
    ap.add_argument("script")
    a = ap.parse_args()

    out = os.path.abspath(a.out_dir)
    root = os.path.join(out, "fbroot")
    # The embedded engine of the build's private root asks for no password.
    env = dict(os.environ)
    env.pop("ISC_PASSWORD", None)
    env.update(ISC_USER="SYSDBA")
    gdb = os.path.join(out, "ORV_Svg.gdb")
    gbk = os.path.join(out, "ORV_Svg.gbk")
    tmp_gdb, tmp_gbk = gdb + ".tmp", gbk + ".tmp"
    for f in (tmp_gdb, tmp_gbk):
        if os.path.exists(f):
            os.remove(f)
    with open(a.script, encoding="utf-8") as f:
        body = f.read()
    sql = os.path.join(out, "orv_svg.sql")
    with open(sql, "w", encoding="utf-8") as f:
        f.write("SET SQL DIALECT 3;\nSET NAMES UTF8;\n")
        f.write("CREATE DATABASE '%s' USER 'SYSDBA' PAGE_SIZE 4096 DEFAULT CHARACTER SET ISO8859_1;\n"
                % tmp_gdb.replace("'", "''"))
        f.write(body + "\nCOMMIT;\n")
    r = subprocess.run([a.fbrun, root, "isql-fb", "-q", "-b", "-i", sql], env=env,
                       capture_output=True, text=True)
    os.remove(sql)
    if r.returncode != 0 or r.stderr.strip():
        sys.stderr.write(r.stdout + r.stderr)
        return 1
    return fbimage.back_up_and_publish(a.fbrun, root, env, gdb, gbk)


if __name__ == "__main__":
    sys.exit(main())
