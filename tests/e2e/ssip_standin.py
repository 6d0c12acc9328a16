#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""A stand-in speech server: speech-dispatcher's protocol (SSIP) on a Unix
socket, answering as the real server answers and saying nothing aloud. It
writes down, one line each, what its clients send: every text to be spoken
with the priority and language it came with, and every cancel. The tests point
a client at it with SPEECHD_ADDRESS=unix_socket:PATH and read the record.

Usage: ssip_standin.py SOCKET RECORD [--stall-after N | --mute]
  --stall-after N  after the Nth text, read nothing more (a server that hangs)
  --mute           accept connections, read and answer nothing

Record lines (tab-separated): SPEAK priority language text; CANCEL; CLOSE.
"""

import argparse
import os
import socket
import threading
import time

# The replies of the real server to the commands its client library sends.
SETTING_REPLIES = {
    "CLIENT_NAME": "208 OK CLIENT NAME SET",
    "PRIORITY": "202 OK PRIORITY SET",
    "LANGUAGE": "201 OK LANGUAGE SET",
    "PUNCTUATION": "205 OK PUNCTUATION SET",
    "NOTIFICATION": "204 OK NOTIFICATION SET",
    "SSML_MODE": "219 OK SSML MODE SET",
    "RATE": "203 OK RATE SET",
    "PITCH": "204 OK PITCH SET",
    "VOLUME": "218 OK VOLUME SET",
    "OUTPUT_MODULE": "216 OK OUTPUT MODULE SET",
    "VOICE_TYPE": "209 OK VOICE SET",
    "SYNTHESIS_VOICE": "209 OK VOICE SET",
    "SPELLING": "207 OK SPELLING SET",
    "CAP_LET_RECOGN": "206 OK CAP LET RECOGNITION SET",
    "DEBUG": "262 OK DEBUGGING SET",
}


def hang():
    # Keeps the connection open and reads nothing, as a stuck server does.
    while True:
        time.sleep(3600)


class Record:
    def __init__(self, path):
        self.file = open(path, "a", encoding="utf-8")
        self.lock = threading.Lock()
        self.texts = 0

    def write(self, *fields):
        with self.lock:
            self.file.write("\t".join(fields) + "\n")
            self.file.flush()
            if fields[0] == "SPEAK":
                self.texts += 1
            return self.texts


class Client(threading.Thread):
    def __init__(self, connection, number, record, stall_after):
        super().__init__(daemon=True)
        self.connection = connection
        self.number = number
        self.record = record
        self.stall_after = stall_after
        self.buffer = b""
        self.settings = {"PRIORITY": "text", "LANGUAGE": ""}

    def line(self):
        while b"\r\n" not in self.buffer:
            data = self.connection.recv(4096)
            if not data:
                return None
            self.buffer += data
        line, self.buffer = self.buffer.split(b"\r\n", 1)
        return line.decode("utf-8", "replace")

    def reply(self, *lines):
        self.connection.sendall("".join(line + "\r\n" for line in lines).encode())

    def run(self):
        try:
            self.serve()
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.record.write("CLOSE")
        self.connection.close()

    def serve(self):
        while True:
            line = self.line()
            if line is None:
                return
            words = line.split()
            if not words:
                self.reply("500 ERR INVALID COMMAND")
                continue
            command = words[0].upper()
            if command == "SET" and len(words) >= 3:
                name = words[2].upper()
                value = " ".join(words[3:])
                self.settings[name] = value.lower() if name == "PRIORITY" else value
                self.reply(SETTING_REPLIES.get(name, "200 OK SET"))
            elif command == "SPEAK":
                self.reply("230 OK RECEIVING DATA")
                text = []
                while True:
                    data = self.line()
                    if data is None:
                        return
                    if data == ".":
                        break
                    text.append(data[1:] if data.startswith("..") else data)
                # One record line each: the breaks within a text are blanks.
                spoken = " ".join(" ".join(text).splitlines())
                count = self.record.write("SPEAK", self.settings["PRIORITY"],
                                          self.settings["LANGUAGE"], spoken)
                self.reply(f"225-{count}", "225 OK MESSAGE QUEUED")
                if self.stall_after is not None and count >= self.stall_after:
                    hang()
            elif command in ("CANCEL", "STOP"):
                if command == "CANCEL":
                    self.record.write("CANCEL")
                self.reply("210 OK CANCELED" if command == "CANCEL" else "210 OK STOPPED")
            elif command == "HISTORY" and len(words) >= 3 and words[2].upper() == "CLIENT_ID":
                self.reply(f"245-{self.number}", "245 OK CLIENT ID SENT")
            elif command == "QUIT":
                self.reply("231 HAPPY HACKING")
                return
            else:
                self.record.write("UNKNOWN", line)
                self.reply("500 ERR INVALID COMMAND")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("socket")
    parser.add_argument("record")
    parser.add_argument("--stall-after", type=int)
    parser.add_argument("--mute", action="store_true")
    arguments = parser.parse_args()
    record = Record(arguments.record)
    if os.path.exists(arguments.socket):
        os.unlink(arguments.socket)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    # Bound under another name and renamed, so that the socket appears only
    # once it is listening.
    pending = arguments.socket + ".new"
    server.bind(pending)
    server.listen(8)
    os.rename(pending, arguments.socket)
    number = 0
    held = []
    while True:
        connection, _ = server.accept()
        number += 1
        if arguments.mute:
            # Held, never read.
            held.append(connection)
            continue
        Client(connection, number, record, arguments.stall_after).start()


if __name__ == "__main__":
    main()
