#!/usr/bin/env python3
"""Turns one manual from Markdown into a self-contained HTML page.

Only what the manuals use is understood: headings, paragraphs, bulleted and numbered lists (one
level, with indented continuation lines), tables, fenced code blocks, block quotes, inline code,
bold, italic and links. The second-level headings also make the table of contents.

    md2html.py SOURCE.md TARGET.html LANG
"""

import html
import re
import sys

STYLE = """
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 15px; line-height: 1.5;
       color: #1c1c1c; max-width: 60em; margin: 0 auto; padding: 1em 2em 3em; }
h1 { color: #16224a; border-bottom: 4px solid #ff8c00; padding-bottom: .2em; }
h2 { color: #16224a; border-bottom: 1px solid #c8cbd6; margin-top: 2em; }
h3 { color: #16224a; margin-top: 1.5em; }
h4 { margin-bottom: .3em; }
code { font-family: "DejaVu Sans Mono", monospace; background: #eef0f5; padding: 0 .25em;
       border-radius: 3px; font-size: 90%; }
pre { background: #eef0f5; padding: .7em 1em; border-radius: 4px; overflow-x: auto; }
pre code { background: none; padding: 0; }
table { border-collapse: collapse; margin: .8em 0; }
th, td { border: 1px solid #c8cbd6; padding: .25em .6em; text-align: left; vertical-align: top; }
th { background: #16224a; color: #fff; }
tr:nth-child(even) td { background: #f5f6f9; }
blockquote { margin: 1em 0; padding: .5em 1em; border-left: 5px solid #ff8c00;
             background: #fff4e5; }
blockquote p { margin: .3em 0; }
nav.toc { background: #f5f6f9; border: 1px solid #c8cbd6; padding: .5em 1.5em; }
nav.toc ol { margin: .3em 0; }
a { color: #0b4fa8; }
@media print { nav.toc { display: none; } body { max-width: none; } }
"""

TOC_TITLE = {"en": "Contents", "cs": "Obsah", "de": "Inhalt"}


def inline(text):
    """Inline code, links, bold and italic; everything else is escaped."""
    codes = []

    def keep_code(m):
        codes.append("<code>" + html.escape(m.group(1)) + "</code>")
        return "\x00%d\x00" % (len(codes) - 1)

    s = re.sub(r"`([^`]+)`", keep_code, text)
    s = html.escape(s, quote=False)
    s = re.sub(r"\[([^\]]+)\]\(([^)\s]+)\)",
               lambda m: '<a href="%s">%s</a>' % (html.escape(m.group(2)), m.group(1)), s)
    s = re.sub(r"\*\*(.+?)\*\*", r"<strong>\1</strong>", s)
    s = re.sub(r"(?<![\w*])\*(?!\s)(.+?)(?<!\s)\*(?![\w*])", r"<em>\1</em>", s)
    return re.sub("\x00(\\d+)\x00", lambda m: codes[int(m.group(1))], s)


def slug(text, used):
    base = re.sub(r"[^\w]+", "-", text.lower(), flags=re.UNICODE).strip("-") or "section"
    name, n = base, 2
    while name in used:
        name, n = "%s-%d" % (base, n), n + 1
    used.add(name)
    return name


def table_cells(line):
    line = line.strip()
    if line.startswith("|"):
        line = line[1:]
    if line.endswith("|"):
        line = line[:-1]
    return [c.strip() for c in line.split("|")]


LIST_ITEM = re.compile(r"(-|\d+\.)\s+(.*)")


def starts_item(line, ordered):
    """True when the line begins a new item of a list of this kind."""
    m = LIST_ITEM.match(line.strip())
    return bool(m) and not line.startswith(" ") and (m.group(1) != "-") == ordered


def parse_list(lines, i, ordered):
    """One list from line i on. An item continues on indented lines, which may hold a fenced
    code block and may follow a blank line. Returns the next line's index and the HTML."""
    n = len(lines)
    items = []  # each item: a list of ["text", [lines]] and ["html", text] parts
    while i < n:
        line, stripped = lines[i], lines[i].strip()
        if starts_item(line, ordered):
            items.append([["text", [LIST_ITEM.match(stripped).group(2)]]])
            i += 1
        elif items and line.startswith("  ") and stripped.startswith("```"):
            indent = len(line) - len(line.lstrip())
            i += 1
            code = []
            while i < n and not lines[i].strip().startswith("```"):
                code.append(lines[i][indent:] if not lines[i][:indent].strip() else lines[i].strip())
                i += 1
            i += 1
            items[-1].append(["html", "<pre><code>" + html.escape("\n".join(code)) + "</code></pre>"])
            items[-1].append(["text", []])
        elif items and line.startswith("  ") and stripped:
            items[-1][-1][1].append(stripped)  # the last part is always text here
            i += 1
        elif not stripped and i + 1 < n and items and (
                starts_item(lines[i + 1], ordered)
                or (lines[i + 1].startswith("  ") and lines[i + 1].strip())):
            if lines[i + 1].startswith("  ") and items[-1][-1][1]:
                items[-1].append(["text", []])  # a new paragraph inside the item
            i += 1
        else:
            break
    rendered = []
    for parts in items:
        parts = [p for p in parts if p[1]]
        several = len(parts) > 1
        out = []
        for kind, content in parts:
            if kind == "html":
                out.append(content)
            elif several:
                out.append("<p>" + inline(" ".join(content)) + "</p>")
            else:
                out.append(inline(" ".join(content)))
        rendered.append("<li>" + "".join(out) + "</li>")
    tag = "ol" if ordered else "ul"
    return i, "<%s>\n%s\n</%s>" % (tag, "\n".join(rendered), tag)


def convert(lines):
    """Returns (title, table of contents entries, body HTML)."""
    body, toc, used = [], [], set()
    title = ""
    i, n = 0, len(lines)
    while i < n:
        line = lines[i]
        stripped = line.strip()
        if not stripped:
            i += 1
            continue
        if stripped.startswith("```"):
            i += 1
            code = []
            while i < n and not lines[i].strip().startswith("```"):
                code.append(lines[i])
                i += 1
            i += 1
            body.append("<pre><code>" + html.escape("\n".join(code)) + "</code></pre>")
            continue
        heading = re.match(r"(#{1,4})\s+(.*)", stripped)
        if heading:
            level, text = len(heading.group(1)), heading.group(2).strip()
            anchor = slug(text, used)
            if level == 1 and not title:
                title = text
            if level == 2:
                toc.append((anchor, text))
            body.append('<h%d id="%s">%s</h%d>' % (level, anchor, inline(text), level))
            i += 1
            continue
        if stripped.startswith("|") and i + 1 < n and re.match(r"^\|?[\s:|-]+\|?$", lines[i + 1].strip()):
            head = table_cells(stripped)
            i += 2
            rows = []
            while i < n and lines[i].strip().startswith("|"):
                rows.append(table_cells(lines[i]))
                i += 1
            out = ["<table>", "<tr>" + "".join("<th>%s</th>" % inline(c) for c in head) + "</tr>"]
            for row in rows:
                out.append("<tr>" + "".join("<td>%s</td>" % inline(c) for c in row) + "</tr>")
            out.append("</table>")
            body.append("\n".join(out))
            continue
        if stripped.startswith(">"):
            quoted = []
            while i < n and lines[i].strip().startswith(">"):
                quoted.append(lines[i].strip()[1:].strip())
                i += 1
            paragraphs, current = [], []
            for q in quoted + [""]:
                if q:
                    current.append(q)
                elif current:
                    paragraphs.append("<p>" + inline(" ".join(current)) + "</p>")
                    current = []
            body.append("<blockquote>" + "".join(paragraphs) + "</blockquote>")
            continue
        item = LIST_ITEM.match(stripped)
        if item and not line.startswith(" "):
            ordered = item.group(1) != "-"
            i, html_list = parse_list(lines, i, ordered)
            body.append(html_list)
            continue
        paragraph = []
        while i < n and lines[i].strip() and not re.match(r"(#{1,4}\s|```|\||>|(-|\d+\.)\s)", lines[i].strip()):
            paragraph.append(lines[i].strip())
            i += 1
        if not paragraph:  # a line that looked like a block start but was not one
            paragraph.append(stripped)
            i += 1
        body.append("<p>" + inline(" ".join(paragraph)) + "</p>")
    return title, toc, "\n".join(body)


def main(argv):
    if len(argv) != 4:
        sys.exit("usage: md2html.py SOURCE.md TARGET.html LANG")
    source, target, lang = argv[1:]
    with open(source, encoding="utf-8") as f:
        lines = f.read().splitlines()
    title, toc, body = convert(lines)
    nav = ""
    if toc:
        nav = '<nav class="toc"><strong>%s</strong>\n<ol>\n%s\n</ol></nav>' % (
            TOC_TITLE.get(lang, "Contents"),
            "\n".join('<li><a href="#%s">%s</a></li>' % (a, inline(t)) for a, t in toc))
        # The table of contents goes after the title and the first paragraphs.
        first_h2 = body.find("<h2")
        body = body[:first_h2] + nav + "\n" + body[first_h2:] if first_h2 >= 0 else body + nav
    page = ("<!DOCTYPE html>\n<html lang=\"%s\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>%s</title>\n<style>%s</style>\n</head>\n<body>\n%s\n</body>\n</html>\n") % (
        lang, html.escape(title), STYLE, body)
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main(sys.argv)
