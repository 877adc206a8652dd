#pragma once
// Reads back the cells of a sheet of an .xlsx file for the tests, through Python's zipfile and
// XML parser: an independent reader, not the writer's own idea of the format.

#include <cstdio>
#include <map>
#include <string>

namespace fenrola::xlsx_test {

// A cell as the file holds it: its type ("n" a number, "s"/"inlineStr"/"str" a text), its value
// (a number's digits, a text's characters) and whether its style gives it a date format.
struct Cell {
    std::string type;
    std::string value;
    bool date = false;
};

// The cells of the sheet `sheet` (from 1) by reference ("A1"); empty when the file cannot be read.
inline std::map<std::string, Cell> ReadSheet(const std::string& path, int sheet = 1) {
    static const char* const kScript = R"PY(
import sys, zipfile, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns):
        shared.append(''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])))
styles = ET.fromstring(z.read('xl/styles.xml'))
formats = {int(f.get('numFmtId')): f.get('formatCode') for f in styles.iter('{%s}numFmt' % ns['m'])}
dated = []
for xf in styles.find('m:cellXfs', ns).findall('m:xf', ns):
    code = formats.get(int(xf.get('numFmtId', '0')), '')
    dated.append('yy' in code and 'hh' in code)
sheet = ET.fromstring(z.read('xl/worksheets/sheet%s.xml' % sys.argv[2]))
for c in sheet.iter('{%s}c' % ns['m']):
    t = c.get('t', 'n')
    v = c.find('m:v', ns)
    value = v.text if v is not None else ''
    if t == 's':
        value = shared[int(value)]
    elif t == 'inlineStr':
        value = ''.join(x.text or '' for x in c.iter('{%s}t' % ns['m']))
    date = dated[int(c.get('s', '0'))]
    print('%s\t%s\t%s\t%d' % (c.get('r'), t, value.replace('\t', ' ').replace('\n', ' '), date))
)PY";
    std::map<std::string, Cell> cells;
    // The script on standard input, so that its quotes need no escaping.
    const std::string command = "python3 - '" + path + "' " + std::to_string(sheet) +
                                " 2>/dev/null <<'END_OF_SCRIPT'\n" + kScript + "END_OF_SCRIPT\n";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return cells;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        const auto a = text.find('\t'), b = text.find('\t', a + 1), c = text.rfind('\t');
        if (a == std::string::npos || b == std::string::npos || c <= b) continue;
        cells[text.substr(0, a)] = {text.substr(a + 1, b - a - 1), text.substr(b + 1, c - b - 1),
                                    text.substr(c + 1) == "1"};
    }
    pclose(pipe);
    return cells;
}

}  // namespace fenrola::xlsx_test
