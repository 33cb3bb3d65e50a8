"""What kinds of instructions an engine build executes, from a callgrind profile taken with
--dump-instr=yes: vector work (the byte classification, whose compares and mask extractions are
counted apart, the number conversion, and the floating-point conversions), scalar work on the
resulting masks and numbers, memory traffic, control flow. The vector share bounds what any change
to how bytes are classified can save. Counts are self costs of the engine library's own
instructions (calls into the C library, such as memchr, are not counted).

    instruction_mix.py PROFILE ENGINE_SO BYTES

Prints each kind in instructions per input byte and as a share of the engine's count.
"""

import collections
import re
import subprocess
import sys


def self_costs(profile_path, library_name):
    """Instruction address -> self cost, for the instructions of library_name."""
    costs = collections.Counter()
    object_names = {}
    current_object = None
    address = 0
    skip_call_cost = False
    with open(profile_path) as profile:
        for line in profile:
            line = line.rstrip("\n")
            # Object names are given once, in full, and by number afterwards.
            match = re.match(r"c?ob=\((\d+)\)(?: (.*))?", line)
            if match:
                if match.group(2):
                    object_names[match.group(1)] = match.group(2)
                if line.startswith("ob="):
                    current_object = object_names.get(match.group(1), "")
                continue
            if line.startswith("calls="):
                # The next cost line is the inclusive cost of a call, not the caller's own.
                skip_call_cost = True
                continue
            if not line or line[0] not in "0123456789+-*":
                continue
            fields = line.split()
            position = fields[0]
            if position.startswith("0x"):
                address = int(position, 16)
            elif position[0] in "+-":
                step = int(position[1:], 0)
                address += step if position[0] == "+" else -step
            if len(fields) < 3:
                continue
            if skip_call_cost:
                skip_call_cost = False
                continue
            if current_object and current_object.endswith(library_name):
                costs[address] += int(fields[2])
    return costs


def disassembly(library_path):
    """Instruction address -> (mnemonic, operands) in AT&T syntax."""
    listing = subprocess.run(["objdump", "-d", "--no-show-raw-insn", library_path],
                             capture_output=True, text=True, check=True).stdout
    instructions = {}
    for line in listing.splitlines():
        match = re.match(r"\s*([0-9a-f]+):\s+(\S+)\s*([^#<]*)", line)
        if match:
            instructions[int(match.group(1), 16)] = (match.group(2), match.group(3).strip())
    return instructions


def operands(text):
    parts, depth, current = [], 0, ""
    for c in text:
        depth += c == "("
        depth -= c == ")"
        if c == "," and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += c
    if current:
        parts.append(current)
    return parts


def kind(mnemonic, operand_text):
    ops = operands(operand_text)
    memory_destination = bool(ops) and "(" in ops[-1]
    memory_source = any("(" in o for o in ops[:-1])
    is_move = mnemonic.startswith(("mov", "vmov", "vpbroadcast", "vbroadcast"))
    if mnemonic.startswith("j") or mnemonic in ("call", "ret", "jmp"):
        return "branches and calls"
    if mnemonic in ("push", "pop"):
        return "register saves (push, pop)"
    # VEX-encoded: the vector work, and the scalar floating-point conversions and arithmetic.
    vector = mnemonic.startswith("v") or "%xmm" in operand_text or "%ymm" in operand_text
    if vector:
        if is_move and memory_destination:
            return "vector stores"
        if is_move and memory_source:
            return "vector loads"
        # A byte class costs a compare (or two) and one mask extraction.
        if mnemonic.startswith(("vpcmpeqb", "vpcmpgtb", "vpmovmskb", "pmovmskb")):
            return "vector compares and mask extraction"
        return "vector and floating-point operations"
    if is_move and memory_destination:
        return "scalar stores"
    if memory_destination:
        return "scalar read-modify-write"
    if is_move and memory_source:
        return "scalar loads"
    if memory_source:
        return "scalar operations with a load"
    if is_move or mnemonic.startswith("lea"):
        return "register moves, constants, addresses"
    return "scalar operations"


def main():
    profile_path, library_path, input_bytes = sys.argv[1], sys.argv[2], int(sys.argv[3])
    costs = self_costs(profile_path, library_path.rsplit("/", 1)[-1])
    instructions = disassembly(library_path)
    by_kind = collections.Counter()
    for address, cost in costs.items():
        mnemonic, operand_text = instructions.get(address, ("?", ""))
        by_kind[kind(mnemonic, operand_text)] += cost
    total = sum(by_kind.values())
    if total == 0:
        sys.exit("instruction_mix.py: no instruction of the engine library in the profile")
    print(f"{'kind':40s} {'per byte':>9s} {'share':>7s}")
    for name, cost in by_kind.most_common():
        print(f"{name:40s} {cost / input_bytes:9.3f} {100 * cost / total:6.1f}%")
    vector = sum(c for k, c in by_kind.items() if k.startswith("vector"))
    print(f"{'all vector and floating-point':40s} {vector / input_bytes:9.3f} {100 * vector / total:6.1f}%")
    print(f"{'everything else':40s} {(total - vector) / input_bytes:9.3f} "
          f"{100 * (total - vector) / total:6.1f}%")


if __name__ == "__main__":
    main()
