#!/usr/bin/env python3
"""Turns the text catalogues into the C++ text interface and its five language tables.

Catalogue format (one file per area, all five languages side by side):

    # comment
    keyName                                  a text without arguments
    keyName(count: int, name: text)          a text method; int is written as plain digits
    keyName(limit: int) fixed                the arguments are accepted but no text uses them
    keyName(date: text, count: int) plural=count
      zh: "JSON string literal"
      en.one: "..."                          plural keys: one line per plural category
      en.other: "..."
      ja: empty                              a deliberately empty text (a quoted "" is refused)

The build fails when a key is repeated, lacks a language, has an empty text, or when a text's
placeholders differ from the declared arguments.
"""

import argparse
import json
import os
import re
import sys

LANGUAGES = ["zh", "zh_Hant", "en", "ja", "ko"]
TABLE_NAME = {"zh": "zh", "zh_Hant": "zhHant", "en": "en", "ja": "ja", "ko": "ko"}
CATEGORIES = ["zero", "one", "two", "few", "many", "other"]
ARG_TYPES = {"int": "qint64", "text": "const QString &"}

CPP_KEYWORDS = {"signed", "unsigned", "default", "delete", "new", "int", "short", "long", "char", "float",
                "double", "bool", "class", "struct", "union", "enum", "template", "typename", "this",
                "operator", "private", "public", "protected", "virtual", "register", "auto", "const",
                "static", "return", "switch", "case", "break", "continue", "for", "while", "do", "if",
                "else", "goto", "try", "catch", "throw", "true", "false", "export", "module", "import"}


def cpp_name(name):
    return name + "_" if name in CPP_KEYWORDS else name


HEADER_RE = re.compile(r"^([a-z][A-Za-z0-9]*)(?:\(([^)]*)\))?((?:\s+[a-z]+(?:=[A-Za-z0-9_]+)?)*)\s*$")
TEXT_RE = re.compile(r"^\s+([A-Za-z_]+)(?:\.([a-z]+))?:\s*(.*)$")
PLACEHOLDER_RE = re.compile(r"\{([A-Za-z_][A-Za-z0-9_]*)\}")


class Key:
    def __init__(self, name, args, flags, where):
        self.name = name
        self.args = args  # [(name, type)]
        self.fixed = "fixed" in flags
        self.plural = flags.get("plural")
        self.where = where
        self.texts = {}  # (language, category or None) -> text


def fail(errors, where, message):
    errors.append(f"{where}: {message}")


def parse_catalogue(path, errors):
    keys = []
    current = None
    with open(path, encoding="utf-8") as handle:
        for number, raw in enumerate(handle, 1):
            line = raw.rstrip("\n")
            where = f"{path}:{number}"
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if not line[0].isspace():
                match = HEADER_RE.match(line)
                if not match:
                    fail(errors, where, f"cannot read key line: {line!r}")
                    current = None
                    continue
                args = []
                if match.group(2) is not None and match.group(2).strip():
                    for part in match.group(2).split(","):
                        arg_name, _, arg_type = (p.strip() for p in part.partition(":"))
                        if arg_type not in ARG_TYPES or not arg_name.isidentifier():
                            fail(errors, where, f"bad argument {part.strip()!r}")
                        args.append((arg_name, arg_type))
                flags = {}
                for flag in match.group(3).split():
                    name, _, value = flag.partition("=")
                    flags[name] = value
                for flag in flags:
                    if flag not in ("fixed", "plural"):
                        fail(errors, where, f"unknown flag {flag!r}")
                current = Key(match.group(1), args, flags, where)
                keys.append(current)
                continue
            match = TEXT_RE.match(line)
            if not match or current is None:
                fail(errors, where, f"cannot read text line: {line!r}")
                continue
            language, category, value = match.groups()
            if language not in LANGUAGES:
                fail(errors, where, f"unknown language {language!r}")
                continue
            if category is not None and category not in CATEGORIES:
                fail(errors, where, f"unknown plural category {category!r}")
                continue
            if value == "empty":
                text = ""
            else:
                try:
                    text = json.loads(value)
                except ValueError:
                    fail(errors, where, f"text is not a quoted string: {value!r}")
                    continue
                if not isinstance(text, str):
                    fail(errors, where, "text is not a quoted string")
                    continue
                if text == "":
                    fail(errors, where, f"{current.name} [{language}] is empty (write `empty` if meant)")
            slot = (language, category)
            if slot in current.texts:
                fail(errors, where, f"{current.name} [{language}] given twice")
            current.texts[slot] = text
    return keys


def check_key(key, errors):
    declared = {name for name, _ in key.args}
    if len(declared) != len(key.args):
        fail(errors, key.where, f"{key.name}: an argument is declared twice")
    if key.plural is not None:
        if (key.plural, "int") not in key.args:
            fail(errors, key.where, f"{key.name}: plural={key.plural} names no int argument")
    for language in LANGUAGES:
        slots = [s for s in key.texts if s[0] == language]
        if not slots:
            fail(errors, key.where, f"{key.name}: no {language} text")
            continue
        categories = {c for _, c in slots}
        if categories != {None}:
            if key.plural is None:
                fail(errors, key.where, f"{key.name}: plural forms without plural=")
            if None in categories or "other" not in categories:
                fail(errors, key.where, f"{key.name} [{language}]: plural forms need an 'other'")
    if key.texts.get(("zh_Hant", None)) == "" and key.texts.get(("zh", None)):
        fail(errors, key.where, f"{key.name}: an empty traditional text needs an empty simplified one")
    for (language, category), text in key.texts.items():
        used = set(PLACEHOLDER_RE.findall(text))
        expected = set() if key.fixed else declared
        if used != expected:
            label = language + (f".{category}" if category else "")
            fail(errors, key.where,
                 f"{key.name} [{label}]: placeholders {sorted(used)} differ from arguments {sorted(expected)}")


def cpp_string(text):
    out = []
    for ch in text:
        code = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif code < 0x20:
            out.append(f"\\{code:03o}")
        else:
            out.append(ch)
    return 'u"' + "".join(out) + '"'


def write_if_changed(path, content):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as handle:
            if handle.read() == content:
                return
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(content)


NOTICE = "// Generated from src/core/l10n/catalogs by generate_texts.py; do not edit.\n"


def generate(keys, out_dir):
    os.makedirs(out_dir, exist_ok=True)

    # The interface: the key list and one accessor per key.
    header = [NOTICE, "#pragma once\n\n#include <QString>\n#include <QtGlobal>\n\n"]
    header.append("enum class TextKey : quint16 {\n")
    header += [f"    {key.name},\n" for key in keys]
    header.append("};\n\n")
    header.append(f"inline constexpr int textKeyCount = {len(keys)};\n\n")
    header.append("enum class PluralCategory { zero, one, two, few, many, other };\n\n")
    header.append("// One accessor per text key; the language comes from the subclass.\n")
    header.append("class AppTextAccessors {\npublic:\n    virtual ~AppTextAccessors() = default;\n\n")
    for key in keys:
        params = ", ".join(f"{ARG_TYPES[t]}{'' if t == 'text' else ' '}{cpp_name(n)}" for n, t in key.args)
        header.append(f"    QString {key.name}({params}) const;\n")
    header.append("\nprotected:\n")
    header.append("    // The language's text of a key (a template when the key takes arguments).\n")
    header.append("    virtual QString textOf(TextKey key) const = 0;\n")
    header.append("    // The text of a plural key in the category the language gives the count.\n")
    header.append("    virtual QString pluralTextOf(TextKey key, qint64 count) const = 0;\n")
    header.append("};\n")
    write_if_changed(os.path.join(out_dir, "app_text_accessors.h"), "".join(header))

    body = [NOTICE, '#include "core/l10n/app_text_accessors.h"\n\n#include "core/l10n/text_template.h"\n\n']
    for key in keys:
        params = ", ".join(f"{ARG_TYPES[t]}{'' if t == 'text' else ' '}{cpp_name(n)}" for n, t in key.args)
        if key.fixed:
            params = ", ".join(f"{ARG_TYPES[t]}{'' if t == 'text' else ' '}/*{n}*/" for n, t in key.args)
        body.append(f"QString AppTextAccessors::{key.name}({params}) const\n{{\n")
        source = (f"pluralTextOf(TextKey::{key.name}, {key.plural})" if key.plural
                  else f"textOf(TextKey::{key.name})")
        if not key.args or key.fixed:
            body.append(f"    return {source};\n}}\n\n")
            continue
        values = []
        for name, kind in key.args:
            value = cpp_name(name) if kind == "text" else f"TextTemplate::wholeNumber({cpp_name(name)})"
            values.append(f"{{u\"{name}\", {value}}}")
        body.append(f"    return TextTemplate::fill({source}, {{{', '.join(values)}}});\n}}\n\n")
    write_if_changed(os.path.join(out_dir, "app_text_accessors.cpp"), "".join(body))

    # One table per language; the traditional set lists only the texts that differ. The texts
    # run end to end in one string and the table keeps where each ends: offsets, unlike
    # pointers, need no relocation when the program loads.
    for language in LANGUAGES:
        pieces, ends, plurals = [], [], []
        end = 0
        for key in keys:
            plain = key.texts.get((language, None))
            if plain is None:
                plain = key.texts[(language, "other")]
            if language == "zh_Hant" and key.texts.get(("zh", None)) == plain and key.plural is None:
                plain = ""
            end += len(plain.encode("utf-16-le")) // 2
            pieces.append(f"        {cpp_string(plain)} // {key.name}\n")
            ends.append(f"    {end},\n")
            for (lang, category), text in key.texts.items():
                if lang == language and category is not None:
                    plurals.append(f"    {{TextKey::{key.name}, PluralCategory::{category}, {cpp_string(text)}}},\n")
        source = [NOTICE, '#include "core/l10n/language_tables.h"\n\n',
                  f"const LanguageTable &LanguageTables::{TABLE_NAME[language]}()\n{{\n",
                  "    static constexpr char16_t all[] =\n", *pieces, "        u\"\";\n",
                  "    static constexpr std::uint32_t ends[] = {\n", *ends, "    };\n"]
        if plurals:
            source += ["    static constexpr PluralText plurals[] = {\n", *plurals, "    };\n",
                       "    static const LanguageTable table{all, ends, plurals};\n"]
        else:
            source.append("    static const LanguageTable table{all, ends, {}};\n")
        source.append("    return table;\n}\n")
        write_if_changed(os.path.join(out_dir, f"app_texts_{language.lower()}.cpp"), "".join(source))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("catalogues", nargs="+")
    options = parser.parse_args()

    errors = []
    keys = []
    for path in sorted(options.catalogues):
        keys += parse_catalogue(path, errors)
    seen = {}
    for key in keys:
        if key.name in seen:
            fail(errors, key.where, f"{key.name} repeats the key of {seen[key.name]}")
        else:
            seen[key.name] = key.where
        check_key(key, errors)
    if errors:
        for error in errors:
            print(f"error: {error}", file=sys.stderr)
        print(f"text catalogues: {len(errors)} error(s)", file=sys.stderr)
        return 1
    generate(keys, options.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
