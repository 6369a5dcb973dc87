"""Opens drawings with other programs' 3D solids in the batch mode, saves them, and checks
with ezdxf that the saved file has as many 3DSOLIDs and REGIONs as the source, each with ACIS
that ezdxf reads as a body.

    check_solids.py TESSARO OUTDIR FILE.dxf...

Exits 77 (skipped) when ezdxf is missing, 1 on any failure.
"""
import os
import subprocess
import sys
from collections import Counter

try:
    import ezdxf
    from ezdxf.acis import api as acis
except ImportError:
    print("SKIPPED: python3-ezdxf is not installed, the written DXF cannot be checked")
    sys.exit(77)

program, outdir = sys.argv[1:3]
KINDS = ("3DSOLID", "REGION")


def solids(doc):
    return [e for e in doc.entitydb.values() if e.dxftype() in KINDS]


failed = False
for source in sys.argv[3:]:
    out = os.path.join(outdir, "solids-" + os.path.basename(source))
    run = subprocess.run([program, "--batch", "--out", out, source],
                         capture_output=True, text=True, timeout=600)
    if run.returncode != 0 or "convertido" not in run.stdout or "sin su versión ACIS" in run.stdout:
        print(source, "batch run:", run.returncode, run.stdout, run.stderr)
        failed = True
        continue
    before = Counter(e.dxftype() for e in solids(ezdxf.readfile(source)))
    saved = solids(ezdxf.readfile(out))
    after = Counter(e.dxftype() for e in saved)
    print(source, dict(before), "->", dict(after))
    if before != after:
        failed = True
    for e in saved:
        if len(acis.load(e.acis_data)) != 1:
            print(source, e.dxftype(), e.dxf.handle, "has no ACIS body ezdxf reads")
            failed = True
sys.exit(1 if failed else 0)
