"""What the table generators share: write the table, or with --check fail
unless the committed file is what the generator writes."""
import sys


def write_or_check(text, errors, target, summary):
    """Prints the errors and fails when there are any; otherwise writes text
    to target, or with --check compares it and prints the summary."""
    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        return 1
    if "--check" in sys.argv[1:]:
        try:
            current = open(target, encoding="utf-8").read()
        except OSError:
            current = None
        if current != text:
            print("error: %s is not what the generator writes" % target, file=sys.stderr)
            return 1
        print(summary)
        return 0
    with open(target, "w", encoding="utf-8") as f:
        f.write(text)
    return 0
