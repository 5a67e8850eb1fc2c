#!/usr/bin/env python3
"""Runs an opponent engine for xboard behind a relay of whole lines.

usage: peer-relay.py [--drop LINE]... -- COMMAND [ARG]...

Every line xboard writes goes on to the engine, except the lines named by --drop; every line
the engine writes goes back to xboard unchanged. When the engine ends, the relay writes one
comment line to xboard saying how ("# peer-relay: fairymax killed by signal 11 (SIGSEGV)"),
which lands in xboard's debug log beside the game it ended, then exits with the engine's
status (128 + the signal number after a signal). SIGINT and SIGTERM are passed on to the
engine, and the engine is killed when the relay dies, so it never outlives xboard.
"""

import ctypes
import os
import signal
import subprocess
import sys
import threading

PR_SET_PDEATHSIG = 1


def kill_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def parse_args(argv):
    drops = set()
    while len(argv) >= 2 and argv[0] == "--drop":
        drops.add(argv[1])
        argv = argv[2:]
    if not argv or argv[0] != "--" or len(argv) < 2:
        sys.exit(__doc__.strip().splitlines()[2])
    return drops, argv[1:]


def relay_lines(source, sink, drops, close_sink):
    """Copies whole lines from source to sink, leaving out the dropped ones."""
    try:
        for line in source:
            if line.rstrip(b"\r\n").decode(errors="replace") in drops:
                continue
            sink.write(line)
            sink.flush()
    except (BrokenPipeError, OSError):
        pass
    if close_sink:
        try:
            sink.close()
        except OSError:
            pass


def program_name(command):
    """The engine's file name, past an "env VAR=value" prefix."""
    words = [w for w in command if w != "env" and "=" not in w]
    return os.path.basename(words[0] if words else command[0])


def describe_exit(name, status):
    if status < 0:
        try:
            signame = signal.Signals(-status).name
        except ValueError:
            signame = "unknown"
        return f"{name} killed by signal {-status} ({signame})", 128 - status
    return f"{name} exited with status {status}", status


def main():
    drops, command = parse_args(sys.argv[1:])
    peer = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            preexec_fn=kill_with_parent)
    for signum in (signal.SIGINT, signal.SIGTERM):
        signal.signal(signum, lambda s, _: peer.send_signal(s))
    stdin = threading.Thread(target=relay_lines, args=(sys.stdin.buffer, peer.stdin, drops, True),
                             daemon=True)
    stdin.start()
    relay_lines(peer.stdout, sys.stdout.buffer, set(), False)
    text, status = describe_exit(program_name(command), peer.wait())
    try:
        sys.stdout.buffer.write(f"# peer-relay: {text}\n".encode())
        sys.stdout.buffer.flush()
    except OSError:
        pass
    # Not sys.exit: the reader thread may still hold standard input, which would stop an orderly
    # interpreter shutdown with a fatal error.
    os._exit(status)


if __name__ == "__main__":
    main()
