#!/usr/bin/env python3
"""Writes a realistic print file (zalprint.tmp) of a given number of pages for
benchmarking zalprint, and makes the suite folders the benchmarks run it in.

The print file is a ledger of issued invoices as the suite's applications
write them: about 60 lines a page, a page header with bold and pitch changes,
column-placed fields, JUS fill leaders, "==" rules, accented CP858 text and
euro amounts, CR LF line ends. The same seed and page count always give the
same bytes.

With --shape ledger it is a ledger of account entries instead, the shape
that makes the per-line costs count: 130 lines a page of about 24 bytes,
each entry a description at column 1 without a line feed, filled with dots
by a JUS line, and its amount on a line of its own at column 62
("62,   4828.39 \u20ac,1"); a style line every 18 lines or so; accented
text and the euro sign make about 7% of the bytes, and about 46% of the
lines change the progress text (those with a line feed).

report_suite() puts a print file into a suite folder of the test toolkit
(zaltest.report_suite: the document display and mail delivery off, so that a
run starts no other program, the documents going to the folder's "out"),
with this report's menu title, operator and keywords.

Usage: gen_printfile.py --pages N --out FILE [--shape invoices|ledger] [--seed S]
Prints one line of JSON: pages, lines, bytes, print-file path.
"""

import argparse
import json
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "pylib"))
import zaltest  # noqa: E402

# The session and options of the suite folders the benchmarks run in.
TITLE = "Llistat de factures emeses"
OPERATOR = "Montserrat Vilà"
KEYWORDS = "factures emeses 2023"

COMPANIES = [
    "Ferreteria Martí i Fills, S.L.",
    "Distribucions Peñalver, S.A.",
    "Cooperativa Agrícola de Lleida",
    "Müller Ibèrica, S.L.",
    "Fàbrica de Gèneres Puig",
    "Còpies i Impressió Ràpida",
    "Françoise Dupont",
    "Hostal Can Solà",
    "Jaume Ribó & Cia.",
    "Construccions Ferrer Garcia",
    "Llibreria L'Àncora",
    "Transports Güell i Associats",
    "Forn de Pa Sant Jordi",
    "Óptica Núñez",
    "Vins i Caves Ollé",
    "Electrodomèstics Vidal",
    "Pastisseria La Lionesa",
    "Assessoria Fiscal Bonet",
    "Tallers Mecànics Roig",
    "Supermercat El Camí",
]
CONCEPTS = [
    "Material d'oficina",
    "Serveis de manteniment",
    "Reparació maquinària",
    "Lloguer de local",
    "Transport i lliurament",
    "Honoraris consultoria",
    "Subministrament elèctric",
    "Neteja d'instal·lacions",
    "Quota anual associació",
    "Formació del personal",
]
MONTHS = ["gener", "febrer", "març", "abril", "maig", "juny", "juliol", "agost",
          "setembre", "octubre", "novembre", "desembre"]


def euros(cents):
    """An amount as the suite prints it: 12.345,67 €."""
    units, rest = divmod(abs(cents), 100)
    digits = f"{units:,}".replace(",", ".")
    return ("-" if cents < 0 else "") + f"{digits},{rest:02d} €"


def page_lines(rng, page, state):
    """The print-file lines of one page (without line ends)."""
    out = ["PAGE %d" % page, "*E", "*B",
           "1,EMPRESA EXEMPLE DEL VALLÈS, S.L.,0",
           "62,Pàgina %5d,1" % page,
           "*B",
           "1,LLISTAT DE FACTURES EMESES - %s %d,2" % (MONTHS[state["month"]].upper(), 2023),
           "1,Data        Número     Client                           Import,1",
           "1," + "=" * 74 + ",1",
           "*N"]
    page_total = 0
    while len(out) < 56:
        day = rng.randint(1, 28)
        number = state["number"]
        state["number"] += 1
        client = rng.choice(COMPANIES)
        cents = rng.randint(-5000, 2500000) if rng.random() < 0.05 else rng.randint(1500, 950000)
        page_total += cents
        date = "%02d/%02d/2023" % (day, state["month"] + 1)
        amount = euros(cents).rjust(16)
        kind = rng.random()
        if kind < 0.85:
            # A row the application formats itself, in one text line.
            out.append("1,%s  A-%06d   %-30.30s %s,1" % (date, number, client, amount))
        elif kind < 0.91:
            # Fields placed by column, the client filled with dots to the amount.
            out.append("1,%s,0" % date)
            out.append("13,A-%06d,0" % number)
            out.append("JUS N 55 \\.\\")
            out.append("24,%s,0" % client[:28])
            out.append("58,%s,1" % amount)
        elif kind < 0.97:
            # A row with its concept on a second line in condensed pitch.
            out.append("1,%s  A-%06d   %-30.30s %s,1" % (date, number, client, amount))
            out.append("*Q")
            out.append("24,%s,1" % rng.choice(CONCEPTS))
            out.append("*N")
        else:
            # A blank separator line and a bold partial total.
            out.append(" ")
            out.append("*B")
            out.append("JUS N 57 \\. \\")
            out.append("24,Subtotal,0")
            out.append("58,%s,1" % euros(page_total).rjust(16))
            out.append("*B")
    out.append("1," + "-" * 74 + ",1")
    out.append("JUS N 57 \\.\\")
    out.append("24,Suma i segueix,0")
    out.append("58,%s,1" % euros(page_total).rjust(16))
    out.append("1,Operador: Montserrat Vilà   Terminal: T01   Còpia per a l'arxiu,1")
    if rng.random() < 0.1:
        state["month"] = (state["month"] + 1) % 12
    return out


ACCOUNTS = [
    "Clients", "Proveïdors", "Caixa", "Bancs", "Vendes", "Compres", "Lloguers",
    "Nòmines", "Subministraments", "Reparacions", "IVA repercutit", "IVA suportat",
]
ENTRY_WORDS = [
    "Càrrec", "Rebut", "Comissió", "Liquidació", "Traspàs", "Devolució", "Rectificació",
    "Dipòsit", "Interès", "Préstec",
]
ENTRY_NAMES = [
    "Martí i Fills", "Peñalver", "Agrícola Lleida", "Müller Ibèrica", "Gèneres Puig",
    "Còpies Ràpides", "Françoise", "Can Solà", "Ribó & Cia.", "Güell", "Núñez",
    "Ollé", "Vidal", "La Lionesa", "Bonet", "El Camí",
]


def ledger_page_lines(rng, page, state):
    """The print-file lines of one ledger page (without line ends): 130 lines."""
    out = ["PAGE %d" % page, "*E",
           "1,LLIBRE MAJOR - %s,0" % rng.choice(ACCOUNTS).upper(),
           "62,Pàgina %d,2" % page,
           "*N"]
    balance = state["balance"]
    for group in range(7):
        # A style line, a fill up to the amounts' column, then entries: a
        # description without a line feed and its amount on a line of its own.
        out.append("*B" if group % 2 == 0 else "*I")
        out.append("JUS N 60 \\.\\")
        for _ in range(8 if group < 6 else 6):
            cents = rng.randint(-250000, 900000)
            balance += cents
            out.append("1,%02d/%02d %s %s,0" % (rng.randint(1, 28), rng.randint(1, 12),
                                               rng.choice(ENTRY_WORDS), rng.choice(ENTRY_NAMES)))
            out.append("62,%10.2f €,1" % (cents / 100))
    out.append("1,Suma i segueix,0")
    out.append("62,%10.2f €,1" % (balance / 100))
    out.append("1,Vist-i-plau: %s,1" % rng.choice(["Vilà", "Núñez", "Ollé"]))
    state["balance"] = balance
    return out


def print_file_lines(pages, seed, shape="invoices"):
    """The whole print file for a page count."""
    rng = random.Random(seed)
    state = {"number": 1000 + rng.randint(0, 5000), "month": 0, "balance": 0}
    lines = ["DEVICE P"]
    make_page = ledger_page_lines if shape == "ledger" else page_lines
    for page in range(1, pages + 1):
        lines.extend(make_page(rng, page, state))
    return lines


def write_cp858(path, lines):
    """Writes lines with CR LF ends in CP858; the byte count written."""
    data = zaltest.ini(*(line.encode("cp858") for line in lines))
    with open(path, "wb") as f:
        f.write(data)
    return len(data)


def report_suite(print_file, wine=None, parent=None):
    """A suite folder of the toolkit for a run on print_file (a path, or the
    bytes), made under parent: see zaltest.report_suite."""
    return zaltest.report_suite(print_file, wine, parent=parent,
                                title=TITLE.encode("cp858"), operator=OPERATOR.encode("cp858"),
                                keywords=KEYWORDS.encode("cp858"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pages", type=int, required=True)
    parser.add_argument("--out", required=True, help="the print file to write")
    parser.add_argument("--shape", choices=("invoices", "ledger"), default="invoices")
    parser.add_argument("--seed", type=int, default=858)
    args = parser.parse_args()

    folder = os.path.dirname(os.path.abspath(args.out))
    os.makedirs(folder, exist_ok=True)
    lines = print_file_lines(args.pages, args.seed, args.shape) if args.pages > 0 else []
    size = write_cp858(args.out, lines)
    print(json.dumps({"pages": args.pages, "lines": len(lines), "bytes": size, "path": args.out}))


if __name__ == "__main__":
    main()
