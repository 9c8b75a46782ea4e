#!/usr/bin/env python3
"""Writes archives that break one rule of the backup format each, made with
Python's own zipfile so that nothing of the program under test shapes them.

Usage: hostile_zips.py <folder>. Each archive is <case>.zip; the sound
baseline is sound.zip."""
import json
import struct
import sys
import zipfile
from pathlib import Path

HASH = "ab" * 32
DB = b"SQLite format 3\0" + bytes(4080)
ATTACHMENT = b"attachment bytes\n" * 8


def manifest(db_size=len(DB), attachments=None, **override):
    if attachments is None:
        attachments = [{"name": f"attachments/{HASH}.png", "size": len(ATTACHMENT), "sha256": HASH}]
    m = {
        "format": "vellumo-backup", "formatVersion": 1, "appVersion": "0.2.0+2", "schemaVersion": 4,
        "createdAt": "2025-03-01T09:15:02.123Z",
        "counts": {"pages": 1, "collections": 0, "entries": 0, "blocks": 3, "attachments": 1},
        "database": {"name": "vellumo.sqlite", "size": db_size, "sha256": "cd" * 32},
        "attachments": attachments,
    }
    m.update(override)
    return json.dumps(m, indent=2)


def write(path, entries):
    """entries: (name, bytes, method, external_attr or None) in order."""
    with zipfile.ZipFile(path, "w") as z:
        for name, data, method, attr in entries:
            info = zipfile.ZipInfo(name, date_time=(2025, 3, 1, 9, 15, 2))
            info.compress_type = method
            info.create_system = 3
            info.external_attr = attr if attr is not None else (0o100644 << 16)
            z.writestr(info, data)


def standard(manifest_text=None, extra=()):
    return [("manifest.json", (manifest_text or manifest()).encode(), zipfile.ZIP_DEFLATED, None),
            ("vellumo.sqlite", DB, zipfile.ZIP_DEFLATED, None),
            (f"attachments/{HASH}.png", ATTACHMENT, zipfile.ZIP_STORED, None), *extra]


def patch_sizes(path, name, new_size):
    """Rewrites the uncompressed size of `name` in its local and central
    headers, leaving the data as it is: the archive then lies about it."""
    data = bytearray(Path(path).read_bytes())
    encoded = name.encode()
    # (signature, offset of the name's length, of the name, of the size)
    for signature, length_at, name_at, size_at in ((b"PK\x03\x04", 26, 30, 22), (b"PK\x01\x02", 28, 46, 24)):
        at = data.find(signature)
        while at >= 0:
            name_len = struct.unpack_from("<H", data, at + length_at)[0]
            if data[at + name_at:at + name_at + name_len] == encoded:
                struct.pack_into("<I", data, at + size_at, new_size)
            at = data.find(signature, at + 4)
    Path(path).write_bytes(bytes(data))


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    write(out / "sound.zip", standard())
    write(out / "with_folder_entry.zip", standard(extra=[("attachments/", b"", zipfile.ZIP_STORED, (0o40755 << 16) | 0x10)]))
    with zipfile.ZipFile(out / "zip64_records.zip", "w") as z:
        for name, data, method, _ in standard():
            info = zipfile.ZipInfo(name, date_time=(2025, 3, 1, 9, 15, 2))
            info.compress_type = method
            with z.open(info, "w", force_zip64=True) as f:
                f.write(data)
    write(out / "duplicate_name.zip", standard(extra=[(f"attachments/{HASH}.png", ATTACHMENT, zipfile.ZIP_STORED, None)]))
    # The listed attachment itself is a link, with the size the manifest names.
    link = standard()
    link[2] = (link[2][0], link[2][1], zipfile.ZIP_STORED, 0o120777 << 16)
    write(out / "symlink_entry.zip", link)
    write(out / "extra_top_level_file.zip", standard(extra=[("notes.txt", b"hello", zipfile.ZIP_DEFLATED, None)]))
    write(out / "upper_case_hash.zip", standard(extra=[(f"attachments/{HASH.upper()}.png", ATTACHMENT, zipfile.ZIP_STORED, None)]))
    write(out / "long_extension.zip", standard(extra=[(f"attachments/{'ef' * 32}.abcdefghijk", b"x", zipfile.ZIP_STORED, None)]))
    write(out / "parent_path.zip", standard(extra=[(f"../{HASH}.png", ATTACHMENT, zipfile.ZIP_STORED, None)]))
    write(out / "nested_parent_path.zip", standard(extra=[(f"attachments/../../{HASH}", ATTACHMENT, zipfile.ZIP_STORED, None)]))
    write(out / "absolute_path.zip", standard(extra=[(f"/tmp/{HASH}.png", ATTACHMENT, zipfile.ZIP_STORED, None)]))
    write(out / "unlisted_attachment.zip", standard(extra=[(f"attachments/{'ef' * 32}.png", ATTACHMENT, zipfile.ZIP_STORED, None)]))
    write(out / "manifest_not_object.zip", standard(manifest_text="[1, 2, 3]"))
    write(out / "manifest_bad_utf8.zip", [("manifest.json", manifest().encode().replace(b"0.2.0+2", b"0.2.0\xff"), zipfile.ZIP_DEFLATED, None), *standard()[1:]])
    write(out / "manifest_missing.zip", standard()[1:])
    write(out / "database_missing.zip", [standard()[0], standard()[2]])
    write(out / "attachment_missing.zip", standard()[:2])
    write(out / "database_size_off_by_one.zip", standard(manifest_text=manifest(db_size=len(DB) + 1)))
    # Over 16 MiB of manifest: blanks after the object, which deflate to almost nothing.
    write(out / "manifest_too_long.zip", standard(manifest_text=manifest() + " " * (16 * 1024 * 1024)))
    # The database's deflate stream inflates to more than its entry declares.
    write(out / "database_inflates_past_size.zip", standard())
    patch_sizes(out / "database_inflates_past_size.zip", "vellumo.sqlite", 1000)
    # The manifest declares fewer bytes than it inflates to.
    write(out / "manifest_size_lies.zip", standard())
    patch_sizes(out / "manifest_size_lies.zip", "manifest.json", 100)
    (out / "not_a_zip.zip").write_bytes(b"this is no zip archive at all")


if __name__ == "__main__":
    main()
