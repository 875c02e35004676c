"""What the table generators share: packing a written table with the LZMA-alone packer, and
running a generator as a program that reports a failed file or packer run in one line."""
import os
import subprocess
import sys


def pack(packer, path):
    """Packs the file at path into PATH-without-extension.lzma with the packer program."""
    subprocess.run([packer, path, os.path.splitext(path)[0] + ".lzma"], check=True)


def run_tool(name, main):
    """Ends the program with main()'s status, or with 1 and "name: reason" on stderr when a file
    could not be read or written or the packer failed."""
    try:
        sys.exit(main())
    except (OSError, subprocess.CalledProcessError) as err:
        sys.stderr.write("%s: %s\n" % (name, err))
        sys.exit(1)
