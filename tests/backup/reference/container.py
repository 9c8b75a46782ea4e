#!/usr/bin/env python3
"""An independent reader and writer of the protected backup container:
libargon2 through ctypes and AES-256-GCM from the cryptography package.

  container.py seal <password> <plain> <sealed> [memoryKiB iterations chunk]
  container.py unseal <password> <sealed> <plain>
"""
import base64
import ctypes
import json
import os
import sys

from cryptography.hazmat.primitives.ciphers.aead import AESGCM

MAGIC = b"VELLUMO-ENC\0"
argon2 = ctypes.CDLL("libargon2.so.1")
# Without the prototype ctypes passes every length as a C int, so the upper half of
# each size_t register holds whatever was there before: argon2 then reads a huge
# output or salt length now and then and fails with ARGON2_OUTPUT_TOO_LONG.
argon2.argon2id_hash_raw.argtypes = [ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint32,
                                     ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_size_t,
                                     ctypes.c_char_p, ctypes.c_size_t]
argon2.argon2id_hash_raw.restype = ctypes.c_int


def derive(password, salt, t, m, p):
    out = ctypes.create_string_buffer(32)
    rc = argon2.argon2id_hash_raw(t, m, p, password, len(password), salt, len(salt), out, 32)
    if rc != 0:
        raise SystemExit(f"argon2 failed: {rc}")
    return out.raw


def seal(password, plain_path, sealed_path, memory=65536, iterations=3, chunk=1048576):
    salt, prefix = os.urandom(16), os.urandom(8)
    header = json.dumps({"v": 1, "kdf": {"name": "argon2id", "memoryKiB": memory, "iterations": iterations,
                                         "parallelism": 1, "salt": base64.b64encode(salt).decode()},
                         "cipher": "aes-256-gcm", "chunk": chunk, "noncePrefix": base64.b64encode(prefix).decode()},
                        separators=(",", ":")).encode()
    aead = AESGCM(derive(password, salt, iterations, memory, 1))
    data = open(plain_path, "rb").read()
    pieces = [data[i:i + chunk] for i in range(0, len(data), chunk)] or [b""]
    with open(sealed_path, "wb") as out:
        out.write(MAGIC + len(header).to_bytes(4, "big") + header)
        for i, piece in enumerate(pieces):
            last = b"\x01" if i + 1 == len(pieces) else b"\x00"
            out.write(aead.encrypt(prefix + i.to_bytes(4, "big"), piece, header + i.to_bytes(4, "big") + last))


def unseal(password, sealed_path, plain_path):
    data = open(sealed_path, "rb").read()
    assert data[:12] == MAGIC
    n = int.from_bytes(data[12:16], "big")
    header_bytes = data[16:16 + n]
    header = json.loads(header_bytes)
    kdf = header["kdf"]
    aead = AESGCM(derive(password, base64.b64decode(kdf["salt"]), kdf["iterations"], kdf["memoryKiB"],
                         kdf["parallelism"]))
    prefix = base64.b64decode(header["noncePrefix"])
    step = header["chunk"] + 16
    body = data[16 + n:]
    plain = bytearray()
    for i, at in enumerate(range(0, len(body), step)):
        last = b"\x01" if at + step >= len(body) else b"\x00"
        plain += aead.decrypt(prefix + i.to_bytes(4, "big"), body[at:at + step], header_bytes + i.to_bytes(4, "big") + last)
    open(plain_path, "wb").write(bytes(plain))


if __name__ == "__main__":
    command, password = sys.argv[1], sys.argv[2].encode()
    if command == "seal":
        seal(password, sys.argv[3], sys.argv[4], *map(int, sys.argv[5:8]))
    else:
        unseal(password, sys.argv[3], sys.argv[4])
