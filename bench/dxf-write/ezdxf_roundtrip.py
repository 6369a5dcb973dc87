"""Times ezdxf reading a DXF file and saving it again: prints "read SECONDS" and "save SECONDS".

Usage: ezdxf_roundtrip.py IN.dxf OUT.dxf
"""

import sys
import time

import ezdxf

t0 = time.perf_counter()
doc = ezdxf.readfile(sys.argv[1])
t1 = time.perf_counter()
doc.saveas(sys.argv[2])
t2 = time.perf_counter()
print(f"read {t1 - t0:.6f}")
print(f"save {t2 - t1:.6f}")
