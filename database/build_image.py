#!/usr/bin/env python3
"""Builds the empty main database telmora.gdb and its backup telmora.gbk.

Runs the SQL scripts through isql-fb as user TELMORA (embedded engine, our own
Firebird root and lock folder, so no server and no system lock folder is
involved), adds the "admin" login with the hash computed by tlm_pwhash, then
backs the database up with gbak. Files are written under a temporary name and
renamed only when everything succeeded.
"""
import argparse
import os
import shutil
import subprocess
import sys

DEBIAN_ROOT = "/usr/lib/x86_64-linux-gnu/firebird/3.0"


def make_root(root, debian_root):
    """A private Firebird root: our firebird.conf, links to Debian's files and a
    real copy of the character-set library (a link is not accepted)."""
    os.makedirs(os.path.join(root, "intl"), exist_ok=True)
    for name in ("plugins", "lib", "UDF", "firebird.msg", "plugins.conf",
                 "databases.conf", "fbtrace.conf"):
        src = os.path.join(debian_root, name)
        dst = os.path.join(root, name)
        if os.path.exists(src) and not os.path.lexists(dst):
            os.symlink(src, dst)
    intl = os.path.join(root, "intl", "libfbintl.so")
    if not os.path.exists(intl):
        shutil.copy2(os.path.join(debian_root, "intl", "libfbintl.so"), intl)
    conf = os.path.join(root, "intl", "fbintl.conf")
    if not os.path.lexists(conf):
        os.symlink(os.path.join(debian_root, "intl", "fbintl.conf"), conf)
    with open(os.path.join(root, "firebird.conf"), "w") as f:
        f.write("ServerMode = SuperClassic\nProviders = Engine12\n")
    os.makedirs(os.path.join(root, "lock"), exist_ok=True)


def sql_literal(text):
    return "'" + text.replace("'", "''") + "'"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--isql", required=True)
    ap.add_argument("--gbak", required=True)
    ap.add_argument("--pwhash", required=True)
    ap.add_argument("--admin-password", required=True)
    ap.add_argument("--out-dir", required=True)
    ap.add_argument("--firebird-root", default=DEBIAN_ROOT)
    ap.add_argument("scripts", nargs="+")
    a = ap.parse_args()

    out = os.path.abspath(a.out_dir)
    root = os.path.join(out, "fbroot")
    make_root(root, a.firebird_root)
    env = dict(os.environ)
    env.update(FIREBIRD=root, FIREBIRD_LOCK=os.path.join(root, "lock"),
               ISC_USER="TELMORA", ISC_PASSWORD="telmora")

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

    r = subprocess.run([a.isql, "-q", "-b", "-i", script], env=env,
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

    r = subprocess.run([a.gbak, "-b", tmp_gdb, tmp_gbk], env=env,
                       capture_output=True, text=True)
    if r.returncode != 0:
        sys.stderr.write(r.stdout + r.stderr)
        return 1
    os.replace(tmp_gdb, gdb)
    os.replace(tmp_gbk, gbk)
    return 0


if __name__ == "__main__":
    sys.exit(main())
