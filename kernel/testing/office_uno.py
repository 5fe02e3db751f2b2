"""LibreOffice driven through the python3-uno bridge, for the scripts of the
tests and benches that check or time what Writer and Calc do: one headless
soffice with a throw-away profile, reached over a private pipe."""
import atexit
import os
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def _end_bridges():
    """Ends the bridges before the interpreter ends: a bridge's writer thread
    still running while Python finalizes crashes the process (a SIGSEGV in
    libuno_cppu) after every row has passed."""
    local = uno.getComponentContext()
    factory = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.BridgeFactory", local)
    for bridge in factory.getExistingBridges() if factory else ():
        try:
            bridge.dispose()
        except Exception:
            pass


atexit.register(_end_bridges)


def connect_context(profile, name):
    """Starts soffice with the profile folder; (the process, its remote context)."""
    pipe = f"{name}_{os.getpid()}"
    office = subprocess.Popen(["soffice", f"-env:UserInstallation=file://{os.path.abspath(profile)}", "--headless",
                               "--invisible", "--norestore", "--nologo", f"--accept=pipe,name={pipe};urp;"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    # soffice takes seconds to start on a loaded machine.
    for _ in range(240):
        try:
            return office, resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
        except Exception:
            time.sleep(0.5)
    office.kill()
    sys.exit("soffice did not answer")


def connect(profile, name):
    """Starts soffice with the profile folder; (the process, its desktop)."""
    office, ctx = connect_context(profile, name)
    return office, ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
