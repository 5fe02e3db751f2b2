#!/usr/bin/python3
# Update packages made by python3's zipfile into the given folder: one good
# package of release 2.0 and the hostile variants the staging must refuse.
import hashlib
import json
import os
import sys
import zipfile

folder = sys.argv[1]
FILES = {'app/bin/x': b'program', 'app/y': b'data', 'lib/z': b'library'}


def entry(data):
    return {'bytes': len(data), 'sha256': hashlib.sha256(data).hexdigest()}


def package(name, files=FILES, inventory_files=None, items=('app', 'lib'), version='2.0', symlinks=None,
            extra=None, inventory=True, method=zipfile.ZIP_DEFLATED, remove=None):
    listed = {k: entry(v) for k, v in files.items()} if inventory_files is None else inventory_files
    doc = {'format': 1, 'version': version, 'items': list(items), 'files': listed}
    if remove is not None:
        doc['remove'] = remove
    if symlinks is not None:
        doc['symlinks'] = symlinks
    with zipfile.ZipFile(os.path.join(folder, name), 'w', method) as z:
        if inventory:
            z.writestr('quobrix-update.json', json.dumps(doc))
        z.writestr('app/', b'')
        for k, v in files.items():
            z.writestr(k, v)
        for k, v in (extra or {}).items():
            z.writestr(k, v)


package('good.zip')
package('traversal.zip', files={**FILES, '../x': b'out'})
package('absolute.zip', files={**FILES, '/etc/x': b'out'})
package('backslash.zip', files={**FILES, 'app\\x': b'out'})
package('link-escaping.zip', symlinks={'app/l': '../../x'})
package('link-inside.zip', symlinks={'app/bin/l': '../y'})
package('link-absolute.zip', symlinks={'app/l': '/etc/passwd'})
package('unlisted.zip', extra={'lib/unlisted': b'?'})
big = b'\0' * (64 << 20)
package('bomb.zip', files={**FILES, 'app/big': big}, inventory_files={**{k: entry(v) for k, v in FILES.items()},
                                                                       'app/big': {'bytes': 1000, 'sha256': '0' * 64}})
package('declared-4gib.zip', inventory_files={**{k: entry(v) for k, v in FILES.items()},
                                              'app/y': {'bytes': 4 << 30, 'sha256': '0' * 64}})
changed = {k: entry(v) for k, v in FILES.items()}
changed['app/y']['sha256'] = hashlib.sha256(b'datA').hexdigest()
package('changed.zip', inventory_files=changed)
package('other-version.zip', version='2.1')
package('no-inventory.zip', inventory=False)
package('empty-item.zip', items=('app', 'lib', 'doc'))
package('unsafe-item.zip', items=('app', '..'))
ELF = b'\x7fELF\x02\x01\x01' + b'\0' * 9
package('program-without-mode.zip', files={**FILES, 'app/bin/x': ELF})
with_mode = {k: entry(v) for k, v in FILES.items()}
with_mode['app/bin/x'] = {**entry(ELF), 'mode': 0o755}
package('program-with-mode.zip', files={**FILES, 'app/bin/x': ELF}, inventory_files=with_mode)
bad_mode = {k: entry(v) for k, v in FILES.items()}
bad_mode['app/y']['mode'] = 0o10000
package('bad-mode.zip', inventory_files=bad_mode)
package('removes.zip', remove=['old-tool'])
package('removes-a-replaced-item.zip', remove=['lib'])
package('removes-unsafe.zip', remove=['../x'])
with open(os.path.join(folder, 'not-a-zip.zip'), 'wb') as f:
    f.write(b'PK not really')
