#!/usr/bin/env python3
"""Writes one C++ source holding the usage examples of the headers listed in header_examples.txt.

Each listed header's first example block (the comment lines indented by five spaces or more after "//",
after an empty comment line, as every header of the engine and the game writes its example) becomes the body of a function whose
parameters the list gives, so that the example is compiled against the code it describes.

    header_examples.py LIST ROOT OUTPUT
"""
import re
import sys


def example_of(path):
    block = []
    previous = ""
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        m = re.match(r"^//     ?(.*)$", line)
        # A block starts after an empty comment line; a line indented as deep inside running text is not one.
        if m and (block or (previous == "//" and m.group(1).strip())):
            block.append(m.group(1))
        elif block:
            break
        previous = line.strip()
    while block and not block[-1].strip():
        block.pop()
    return block


def main():
    listing, root, output = sys.argv[1:4]
    entries = []
    for raw in open(listing, encoding="utf-8"):
        raw = raw.strip()
        if not raw or raw.startswith("#"):
            continue
        header, _, rest = raw.partition("|")
        includes, _, params = rest.partition("|")
        entries.append((header.strip(), includes.split(), params.strip()))
    out = ["// Written by tests/docs/header_examples.py from the headers' own examples. Do not edit.",
           "#pragma GCC diagnostic ignored \"-Wunused-parameter\"",
           "#pragma GCC diagnostic ignored \"-Wunused-variable\"",
           "#pragma GCC diagnostic ignored \"-Wunused-but-set-variable\"",
           "#pragma GCC diagnostic ignored \"-Wunused-function\"", ""]
    for header, includes, _ in entries:
        for inc in [header] + includes:
            out.append(f'#include "{inc}"' if not inc.startswith("<") else f"#include {inc}")
    out.append("")
    for header, _, params in entries:
        block = example_of(f"{root}/{header}")
        if not block:
            sys.exit(f"{header}: no example block")
        name = re.sub(r"\W", "_", header)
        out.append(f"// {header}")
        out.append(f"[[maybe_unused]] static void example_{name}({params}) {{")
        out.extend("    " + l for l in block)
        out.append("}")
        out.append("")
    text = "\n".join(out) + "\n"
    try:
        if open(output, encoding="utf-8").read() == text:
            return
    except OSError:
        pass
    open(output, "w", encoding="utf-8").write(text)


if __name__ == "__main__":
    main()
