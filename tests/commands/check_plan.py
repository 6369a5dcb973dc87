"""Runs the batch mode on a sample script and checks the DXF it writes with ezdxf.

    check_plan.py TESSARO SCRIPT OUT.dxf [TYPE=COUNT ...]

Exits 77 (skipped) when ezdxf is missing, 1 on any failure.
"""
import subprocess
import sys
from collections import Counter

try:
    import ezdxf
except ImportError:
    print("SKIPPED: python3-ezdxf is not installed, the written DXF cannot be checked")
    sys.exit(77)

program, script, out = sys.argv[1:4]
expected = dict(arg.split("=") for arg in sys.argv[4:])

run = subprocess.run([program, "--batch", "--script", script, "--out", out],
                     capture_output=True, text=True, timeout=120)
print(run.stdout)
if run.returncode != 0:
    print("batch failed:", run.returncode, run.stderr)
    sys.exit(1)

doc = ezdxf.readfile(out)
auditor = doc.audit()
failed = False
for error in auditor.errors:
    print("audit error:", error)
    failed = True
counts = Counter(e.dxftype() for e in doc.modelspace())
print("entities:", dict(counts))
for kind, count in expected.items():
    if kind == "GROUP":
        found = len(list(doc.groups))
    else:
        found = counts.get(kind, 0)
    if found != int(count):
        print(f"{kind}: expected {count}, found {found}")
        failed = True
sys.exit(1 if failed else 0)
