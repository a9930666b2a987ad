#!/usr/bin/env python3
"""Runs a command and writes how many bytes it read and wrote, all its threads
together, into a file: "<read> <written>".

    bench/io_bytes.py RESULT COMMAND [ARGUMENT...]

The figures are the kernel's own count for the process (rchar and wchar of
/proc/<pid>/io): every byte passed through read(), write() and their kin,
copy_file_range() included, whether it came from the disk or the page cache.
They are taken once the command has ended but before it is reaped, when the
count still holds every thread's share. The command's exit status is ours.
"""
import os
import sys


def main():
    if len(sys.argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    result, command = sys.argv[1], sys.argv[2:]
    pid = os.fork()
    if pid == 0:
        try:
            os.execvp(command[0], command)
        finally:
            os._exit(127)
    # Ended, not reaped: its /proc entry is still there.
    os.waitid(os.P_PID, pid, os.WEXITED | os.WNOWAIT)
    counts = {}
    with open(f"/proc/{pid}/io") as io:
        for line in io:
            name, value = line.split(":")
            counts[name] = int(value)
    _, status = os.waitpid(pid, 0)
    with open(result, "w") as out:
        out.write(f"{counts['rchar']} {counts['wchar']}\n")
    return os.waitstatus_to_exitcode(status) if status else 0


if __name__ == "__main__":
    sys.exit(main())
