# The address rule worked out with Python's own URL splitter: reads a JSON
# list of texts on standard input, writes a JSON list of answers (null for
# none) on standard output.
import json
import re
import sys
from urllib.parse import urlsplit


def normalize(text):
    text = text.strip()
    if not text:
        return None
    if not re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", text):
        text = "https://" + text
    try:
        parts = urlsplit(text)
    except ValueError:
        return None
    if parts.scheme == "mailto":
        return text if "@" in parts.path else None
    if parts.scheme in ("http", "https"):
        host = parts.hostname or ""
        return text if "." in host or host == "localhost" else None
    return None


print(json.dumps([normalize(t) for t in json.load(sys.stdin)]))
