#!/usr/bin/env python3
"""Builds the empty main database telmora.gdb and its backup telmora.gbk.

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

def sql_literal(text):
    return "'" + text.replace("'", "''") + "'"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--fbrun", required=True)
    ap.add_argument("--pwhash", required=True)
    ap.add_argument("--admin-password", required=True)
    ap.add_argument("--out-dir", required=True)
    ap.add_argument("scripts", nargs="+")
    a = ap.parse_args()

    out = os.path.abspath(a.out_dir)
    root = os.path.join(out, "fbroot")
    # fbrun hands the credentials to the tool it starts
    env = dict(os.environ)
    env.update(ISC_USER="TELMORA", ISC_PASSWORD="telmora")

    gdb = os.path.join(out, "telmora.gdb")
    gbk = os.path.join(out, "telmora.gbk")
    tmp_gdb = gdb + ".tmp"
    tmp_gbk = gbk + ".tmp"
    for f in (tmp_gdb, tmp_gbk):
        if os.path.exists(f):
            os.remove(f)

    admin_hash = subprocess.run([a.pwhash, a.admin_password], check=True,
                                capture_output=True, text=True).stdout.strip()

    parts = ["SET SQL DIALECT 1;", "SET NAMES UTF8;",
             "CREATE DATABASE %s USER 'TELMORA' PASSWORD 'telmora' PAGE_SIZE 8192 "
             "DEFAULT CHARACTER SET WIN1252;" % sql_literal(tmp_gdb)]
    for s in a.scripts:
        with open(s, encoding="utf-8") as f:
            parts.append(f.read())
    parts.append("INSERT INTO F_INFIRM (MIFID, PASSLOG, PASSMOT) VALUES (NULL, 'admin', %s);"
                 % sql_literal(admin_hash))
    parts.append("COMMIT;")
    script = os.path.join(out, "telmora_image.sql")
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

    r = subprocess.run([a.fbrun, root, "gbak", "-b", tmp_gdb, tmp_gbk], env=env,
                       capture_output=True, text=True)
    if r.returncode != 0:
        sys.stderr.write(r.stdout + r.stderr)
        return 1
    os.replace(tmp_gdb, gdb)
    os.replace(tmp_gbk, gbk)
    return 0


if __name__ == "__main__":
    sys.exit(main())
