#!/usr/bin/env python3
"""Writes generated seed inputs for the engine's fuzz harnesses: structures that stress depth and size, which
random mutation of small sample files does not reach in minutes (a deeply nested Final Draft file, a content that
decodes to far more than it weighs, very long lines and paragraphs).

Usage: generate_seeds.py <output folder>  (one sub-folder per harness)
"""
import json
import os
import sys


def fdx(content):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="no" ?>\n'
            '<FinalDraft DocumentType="Script" Template="No" Version="5"><Content>' + content +
            '</Content></FinalDraft>\n')


def paragraph(kind, text):
    return '<Paragraph Type="%s"><Text>%s</Text></Paragraph>' % (kind, text)


def stored(blocks):
    return json.dumps({"root": {"children": blocks, "direction": None, "format": "", "indent": 0,
                                "type": "root", "version": 1}}, separators=(",", ":"), ensure_ascii=False)


def text_run(text, fmt=0):
    return {"detail": 0, "format": fmt, "mode": "normal", "style": "", "text": text, "type": "text", "version": 1}


def script_paragraph(kind, runs):
    return {"children": runs, "direction": None, "format": "", "indent": 0, "type": "script-paragraph",
            "version": 1, "scriptType": kind}


def lz_compress_utf16(text):
    """The compressed text form of the content store (15 bits per unit, offset 32, closed by a space)."""
    units = text.encode("utf-16-le")
    chars = [chr(units[i] | units[i + 1] << 8) for i in range(0, len(units), 2)]
    dictionary, to_create = {}, set()
    w, enlarge_in, dict_size, num_bits = "", 2, 3, 2
    out, value, position = [], 0, 0

    def write(bits, width):
        nonlocal value, position
        for _ in range(width):
            value = (value << 1) | (bits & 1)
            if position == 14:
                position = 0
                out.append(chr(value + 32))
                value = 0
            else:
                position += 1
            bits >>= 1

    def emit(w):
        nonlocal enlarge_in, num_bits
        if w in to_create:
            code = ord(w[0])
            write(0 if code < 256 else 1, num_bits)
            write(code, 8 if code < 256 else 16)
            enlarge_in -= 1
            if enlarge_in == 0:
                enlarge_in, num_bits = 2 ** num_bits, num_bits + 1
            to_create.discard(w)
        else:
            write(dictionary[w], num_bits)
        enlarge_in -= 1
        if enlarge_in == 0:
            enlarge_in, num_bits = 2 ** num_bits, num_bits + 1

    for c in chars:
        if c not in dictionary:
            dictionary[c] = dict_size
            dict_size += 1
            to_create.add(c)
        wc = w + c
        if wc in dictionary:
            w = wc
        else:
            emit(w)
            dictionary[wc] = dict_size
            dict_size += 1
            w = c
    if w:
        emit(w)
    write(2, num_bits)
    while True:
        value <<= 1
        if position == 14:
            out.append(chr(value + 32))
            break
        position += 1
    return "".join(out) + " "


def seeds():
    deep = 100000
    yield "fdx_fuzzer", "deep-text.fdx", fdx('<Paragraph Type="Action"><Text>' + "<Text>" * deep + "deep" +
                                             "</Text>" * deep + "</Text></Paragraph>")
    yield "fdx_fuzzer", "deep-paragraph.fdx", fdx('<Paragraph Type="Action"><Text>p</Text>' * deep +
                                                  "</Paragraph>" * deep)
    yield "fdx_fuzzer", "references.fdx", fdx(paragraph("Dialogue", "one&#0;two &#x1F3AC; &lt;&amp;&gt; AT&T") +
                                              paragraph("Dia&#0;logue", "<![CDATA[&#0;]]>"))
    yield "fdx_fuzzer", "many-paragraphs.fdx", fdx("".join(
        paragraph(kind, "Line %d of the scene." % i)
        for i, kind in zip(range(20000), ["Scene Heading", "Action", "Character", "Parenthetical", "Dialogue",
                                          "Transition", "Shot", "General"] * 2500)))
    yield "fdx_fuzzer", "long-paragraph.fdx", fdx(paragraph("Action", "word " * 30000))
    yield "fdx_fuzzer", "dual-dialogue.fdx", fdx(
        '<Paragraph Type="General"><DualDialogue>' + paragraph("Character", "ANN") + paragraph("Dialogue", "Hi.") +
        paragraph("Character", "BOB") + paragraph("Dialogue", "Yo.") + "</DualDialogue></Paragraph>")

    yield "fountain_fuzzer", "long-line.fountain", "INT. HALL - DAY\n\n" + "word " * 200000 + "\n"
    yield "fountain_fuzzer", "emphasis.fountain", ("*_**" * 20000) + "x" + ("**_*" * 20000) + "\n"
    yield "fountain_fuzzer", "many-cues.fountain", "".join(
        "\nMARY%d\n(beat)\n*(whispering)*\nHello **there** _you_.\n" % i for i in range(20000))
    yield "fountain_fuzzer", "title-and-boneyard.fountain", (
        "Title: A\nCredit: Written by\nAuthor: B\nContact:\n   1 Road\n   x@y.z\n\n"
        ".HEADING\n\n/* boneyard\n\nstill */\n\n[[note\nacross]]\n\n> CUT TO:\n\n>CENTERED<\n\n===\n")

    yield "stored_document_fuzzer", "typical.json", stored([
        script_paragraph("heading", [text_run("INT. HALL - DAY", 1)]),
        script_paragraph("action", [text_run("Rain. "), text_run("Loud", 3),
                                    {"type": "linebreak", "version": 1},
                                    {"detail": 2, "format": 0, "mode": "normal", "style": "", "text": "\t",
                                     "type": "tab", "version": 1}]),
        script_paragraph("parenthetical", [text_run("(whispering)", 2)]),
        {"children": [text_run("# ACT ONE")], "direction": None, "format": "", "indent": 0, "type": "outline",
         "version": 1, "outlineLevel": 1},
        {"type": "page-break", "version": 1},
        {"children": [], "direction": None, "format": "", "indent": 0, "type": "paragraph", "version": 1,
         "textFormat": 0, "textStyle": ""},
    ])
    yield "stored_document_fuzzer", "deep-arrays.json", '{"root":{"children":' + "[" * 100000 + "]" * 100000 + "}}"
    yield "stored_document_fuzzer", "deep-objects.json", '{"root":' + '{"a":' * 100000 + "1" + "}" * 100001
    yield "stored_document_fuzzer", "many-blocks.json", stored(
        [script_paragraph("action", [text_run("Line %d \u00e9\u8173\U0001f3ac" % i)]) for i in range(20000)])

    page = {"title": "Night Shift", "author": "Ada Lane", "writtenBy": "Written by", "basedOn": "a story",
            "draftDate": "May 2026", "copyright": "(c) 2026", "contactInfo": "12 Harbour Road\nada@example.com"}
    yield "title_page_fuzzer", "full.json", json.dumps(page)
    yield "title_page_fuzzer", "nulls-and-extra.json", json.dumps({"id": 3, "title": None, "author": "A"})
    yield "title_page_fuzzer", "markup.json", json.dumps(
        {"title": "<Title>&amp;\u0000\u0001]]></Title>", "contactInfo": "a\n\nb\r\n"})
    yield "title_page_fuzzer", "deep.json", "[" * 50000 + "]" * 50000

    yield "content_decoder_fuzzer", "expands.txt", lz_compress_utf16("a" * 2000000)
    yield "content_decoder_fuzzer", "script.txt", lz_compress_utf16(
        "".join("INT. HALL %d - DAY\nRain \u00e9\u8173 falls.\n" % i for i in range(3000)))
    yield "content_decoder_fuzzer", "wide.txt", lz_compress_utf16("".join(chr(0x4e00 + i % 5000) for i in range(20000)))

    backup = {"version": 2, "exportedAt": "2025-03-04T05:06:07.089Z", "appVersion": "1.0.9", "data": {
        "projects": [{"id": "project-1", "name": "Drafts", "isPrivate": True, "userId": "user-1",
                      "syncStatus": "pending", "localModifiedAt": 1}],
        "scripts": [{"id": "script-1", "title": "Night", "projectId": "project-1", "content": "",
                     "syncStatus": "synced", "localModifiedAt": 2, "remoteModifiedAt": 3}],
        "scriptVersions": [], "scriptMetadata": [], "scenes": [{"id": "scene-1", "number": 1, "title": "INT. A",
                                                                "documentOrder": 0, "scriptId": "script-1",
                                                                "characterIds": ["char-1"]}],
        "outlines": [], "characters": [], "locations": [], "props": [], "notes": [], "userPreferences": []},
        "metadata": {"totalProjects": 1, "totalScripts": 1}}
    yield "backup_reader_fuzzer", "backup.varlune", lz_compress_utf16(json.dumps(backup, separators=(",", ":")))
    yield "backup_reader_fuzzer", "backup.json", json.dumps(backup)
    yield "backup_reader_fuzzer", "deep.json", '{"version":2,"data":{"projects":[{"x":' + "[" * 5000 + "]" * 5000 + "}]}}"


def main():
    target = sys.argv[1]
    for harness, name, text in seeds():
        folder = os.path.join(target, harness)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "w", encoding="utf-8", errors="surrogatepass") as out:
            out.write(text)


if __name__ == "__main__":
    main()
