# Compiles one MIB module with pysmi from local folders only (no borrowing
# from the network) and prints each named node: "name oid class".
# usage: pysmi_load.py FOLDER... MODULE   exit 1 when the module fails.
import json
import sys

from pysmi.codegen import JsonCodeGen
from pysmi.compiler import MibCompiler
from pysmi.parser import SmiStarParser
from pysmi.reader import FileReader
from pysmi.searcher import StubSearcher
from pysmi.writer import CallbackWriter

folders, module = sys.argv[1:-1], sys.argv[-1]
compiled = {}
compiler = MibCompiler(SmiStarParser(), JsonCodeGen(),
                       CallbackWriter(lambda name, data, ctx: compiled.__setitem__(name, data)))
compiler.addSources(*[FileReader(folder) for folder in folders])
compiler.addSearchers(StubSearcher(*JsonCodeGen.baseMibs))
results = compiler.compile(module)
status = results.get(module)
if status != 'compiled':
    print('%s: %s %s' % (module, status, getattr(status, 'error', '')), file=sys.stderr)
    sys.exit(1)
for name, node in sorted(json.loads(compiled[module]).items()):
    if isinstance(node, dict) and 'oid' in node:
        print(name, node['oid'], node.get('class', ''))
