#!/usr/bin/python3
"""Writes a Gappa script of proofs/ with its @name@ fields filled in.

The fields are read where the program keeps them, so that the proofs and
the program cannot drift apart:
  @kName@         the constant bound::kName (or kBoundUnits, kMarginUnits...)
                  of src/angles/whole_degree.h, as the compiler evaluates it
                  (integer arithmetic on the named constants);
  @kName+@        the same plus 2^-50 (the header's terms are first order: a
                  part whose supremum is its constant exactly, such as the
                  root's u/2, is proved within its constant plus 2^-50
                  hundredths of u, about 2^-121, inside the allowance of
                  2^-120 the header gives the second-order terms);
  @kUnitPi@       the unit's pi under round to nearest: the model's kPiHigh
                  and kPiLow (soft/extended_unit_soft.h) rounded at 64 bits,
                  which the scripts prove to be pi rounded to nearest (the
                  value FLDPI is documented to load);
  @kDegreesPerRadian@  the bits of extended_math.cpp's 180 / pi_x;
  @piLow@ @piHigh@     an enclosure of pi (40 digits), written only here.

  instantiate.py ROOT SCRIPT [--set NAME=VALUE]... [--drop HYPOTHESIS]

--set overrides a constant (to show that a claim below the truth fails),
--drop deletes the script's line marked `#! HYPOTHESIS` (to show that the
proof needs it).
"""
import re
import sys

PI_LOW = "3.141592653589793238462643383279502884197"
PI_HIGH = "3.141592653589793238462643383279502884198"


def python_expression(expr):
    """A C++ constant expression of the header in Python: integer division,
    and a ? b : c (nested on the right or in parentheses) as b if a else c."""
    expr = " ".join(expr.split()).replace("/", "//")
    depth, question = 0, -1
    for i, c in enumerate(expr):
        depth += c == "("
        depth -= c == ")"
        if c == "?" and depth == 0 and question < 0:
            question = i
        if c == ":" and depth == 0 and question >= 0:
            condition, chosen, other = expr[:question], expr[question + 1 : i], expr[i + 1 :]
            return f"({python_expression(chosen)}) if ({python_expression(condition)}) else ({python_expression(other)})"
    if expr.startswith("(") and expr.endswith(")") and "?" in expr:
        inner = expr[1:-1]
        if inner.count("(") == inner.count(")"):
            return f"({python_expression(inner)})"
    return expr


def header_constants(root):
    names = {}
    for path in ("src/angles/degree_thresholds.h", "src/angles/whole_degree.h"):
        text = open(f"{root}/{path}").read()
        pattern = r"inline constexpr (?:std::uint64_t|int) (k\w+) =\s*([^;{]*(?:\{[^}]*\}[^;{]*)*);"
        for name, expr in re.findall(pattern, text):
            expr = re.sub(r"std::uint64_t\{(\w+)\}", r"(\1)", expr)
            if "[" in expr:
                continue  # a table entry, not a bound
            names[name] = eval(python_expression(expr), {"__builtins__": {}}, dict(names))
    return names


def unit_pi(root):
    text = open(f"{root}/src/angles/unit/soft/extended_unit_soft.h").read()
    high = int(re.search(r"kPiHigh = 0x([0-9A-Fa-f]+)u", text).group(1), 16)
    low = int(re.search(r"kPiLow = 0x([0-9A-Fa-f]+)u", text).group(1), 16)
    # to nearest: pi is irrational, so never a tie
    return f"0x{high + (low >> 63):X}p-62"


def degrees_per_radian(root):
    text = open(f"{root}/src/angles/extended_math.cpp").read()
    exponent, significand = re.search(
        r"kDegreesPerRadian = Extended::fromBits\(0x([0-9A-Fa-f]+), 0x([0-9A-Fa-f]+)u\)", text
    ).groups()
    return f"0x{int(significand, 16):X}p{int(exponent, 16) - 0x3FFF - 63}"


def main(argv):
    root, script = argv[1], argv[2]
    overrides, drops = {}, []
    rest = argv[3:]
    while rest:
        option, value = rest[0], rest[1]
        rest = rest[2:]
        if option == "--set":
            name, number = value.split("=")
            overrides[name] = int(number)
        elif option == "--drop":
            drops.append(value)
        else:
            sys.exit(f"unknown option {option}")
    fields = header_constants(root)
    fields.update(overrides)
    text = open(script).read()
    for hypothesis in drops:
        marked = re.compile(rf"^.*#! {re.escape(hypothesis)}\n", re.M)
        if not marked.search(text):
            sys.exit(f"{script}: no hypothesis marked #! {hypothesis}")
        text = marked.sub("", text)

    def fill(match):
        name, plus = match.group(1), match.group(2)
        if name == "kUnitPi":
            return unit_pi(root)
        if name == "kDegreesPerRadian":
            return degrees_per_radian(root)
        if name == "piLow":
            return PI_LOW
        if name == "piHigh":
            return PI_HIGH
        if name not in fields:
            sys.exit(f"{script}: {name} is not a constant of whole_degree.h")
        if plus:
            return f"{(fields[name] << 50) + 1}b-50"
        return str(fields[name])

    sys.stdout.write(re.sub(r"@(\w+)(\+?)@", fill, text))


if __name__ == "__main__":
    main(sys.argv)
