"""Switch blocks: %SWITCH, %CASE, %DEFAULT and %ENDSW; which case is
selected, nesting, the %CASE values evaluated while skipping, END inside a
skip, stray closers and switches inside expansions."""

from mxpcase import Diag, case


def select(name, selector, cases, chosen, setup=(), note=None):
    """A switch on `selector` whose cases are the statements in `cases`, each
    followed by the line DB k (k its position from 1); only the lines of case
    number `chosen` (None: no case) are processed, never the line DB 99 that
    stands before the first case."""
    source = list(setup) + ["\t%SWITCH " + selector, "\tDB 99"]
    written = list(setup) + [";\t%SWITCH " + selector, ";\tDB 99"]
    for k, statement in enumerate(cases, 1):
        source += ["\t" + statement, "\tDB %d" % k]
        written += [";\t" + statement, ("\tDB %d" if k == chosen else ";\tDB %d") % k]
    source += ["\t%ENDSW", "\tDB 0", "\tEND"]
    written += [";\t%ENDSW", "\tDB 0", "\tEND"]
    return case(name, source, written, note=note)


CASES = [
    # Selection: the first matching %CASE or the first %DEFAULT, whichever
    # comes first in the text; a selected case never runs on.
    select("the matching CASE is selected and DEFAULT skipped", "2",
           ["%CASE 1", "%CASE 2", "%DEFAULT"], 2),
    select("the first case can be the one selected", "1",
           ["%CASE 1", "%CASE 2"], 1),
    select("DEFAULT is taken when no CASE matches", "7",
           ["%CASE 1", "%CASE 2", "%DEFAULT"], 3),
    select("no match and no DEFAULT skips everything up to ENDSW", "3",
           ["%CASE 1", "%CASE 2"], None),
    select("a DEFAULT before the matching CASE wins", "1",
           ["%CASE 2", "%DEFAULT", "%CASE 1"], 2),
    select("of two matching cases the first is selected", "2",
           ["%CASE 2", "%CASE 1+1", "%DEFAULT"], 1),
    select("of two DEFAULTs the first is selected", "9",
           ["%DEFAULT", "%DEFAULT"], 1),
    select("selector and case values are expressions", "SEL*2",
           ["%CASE 5", "%CASE 0AH", "%CASE 20"], 2, setup=["SEL\tEQU\t5"]),
    select("values compare as 16-bit words", "-1",
           ["%CASE 1", "%CASE 0FFFFH"], 2),
    select("a CASE value may be a forward reference", "0",
           ["%CASE 1", "%CASE LATER"], 2,
           note="eval_expr with LATER as 0, no 2018 for a CASE"),
    select("text after the SWITCH expression is not looked at", "1 2",
           ["%CASE 2", "%CASE 1"], 2),
    case("a forward reference in SWITCH gives 2018 and selects by 0",
         ["\t%SWITCH LATER", "\t%CASE 1", "\tDB 1", "\t%CASE 0", "\tDB 2", "\t%ENDSW",
          "\tEND"],
         [";\t%SWITCH LATER", Diag(1, 2018), ";\t%CASE 1", ";\tDB 1", ";\t%CASE 0",
          "\tDB 2", ";\t%ENDSW", "\tEND"]),
    case("junk after a CASE value warns and the case is still selected",
         ["\t%SWITCH 1", "\t%CASE 1 X", "\tDB 1", "\t%ENDSW", "\tEND"],
         [";\t%SWITCH 1", ";\t%CASE 1 X", Diag(2, 1004), "\tDB 1", ";\t%ENDSW", "\tEND"]),

    # Every %CASE the skip passes is evaluated, at any depth and after the
    # selected case; the %CASE that ends a selected case is not.
    case("every CASE value passed by a skip is evaluated",
         ["\t%SWITCH 1", "\t%CASE 5/0", "\t%SWITCH 9", "\t%CASE 6/0", "\t%ENDSW",
          "\t%CASE 1", "\tDB 1", "\t%CASE 7/0", "\tDB 2", "\t%CASE 8/0", "\tDB 3",
          "\t%ENDSW", "\tEND"],
         [";\t%SWITCH 1", ";\t%CASE 5/0", Diag(2, 2017), ";\t%SWITCH 9", ";\t%CASE 6/0",
          Diag(4, 2017), ";\t%ENDSW", ";\t%CASE 1", "\tDB 1", ";\t%CASE 7/0", ";\tDB 2",
          ";\t%CASE 8/0", Diag(10, 2017), ";\tDB 3", ";\t%ENDSW", "\tEND"]),

    # Nesting.
    case("a switch inside a skipped case does not end the outer skip",
         ["\t%SWITCH 2", "\t%CASE 1", "\t%SWITCH 2", "\t%CASE 2", "\tDB 12", "\t%DEFAULT",
          "\tDB 10", "\t%ENDSW", "\tDB 1", "\t%CASE 2", "\tDB 2", "\t%ENDSW", "\tEND"],
         [";\t%SWITCH 2", ";\t%CASE 1", ";\t%SWITCH 2", ";\t%CASE 2", ";\tDB 12",
          ";\t%DEFAULT", ";\tDB 10", ";\t%ENDSW", ";\tDB 1", ";\t%CASE 2", "\tDB 2",
          ";\t%ENDSW", "\tEND"]),
    case("a switch inside the selected case, and one in the cases skipped after it",
         ["\t%SWITCH 1", "\t%CASE 1", "\t%SWITCH 5", "\t%CASE 4", "\tDB 4", "\t%CASE 5",
          "\tDB 5", "\t%ENDSW", "\tDB 1", "\t%DEFAULT", "\t%SWITCH 1", "\t%CASE 1",
          "\t%ENDSW", "\tDB 9", "\t%ENDSW", "\tDB 0", "\tEND"],
         [";\t%SWITCH 1", ";\t%CASE 1", ";\t%SWITCH 5", ";\t%CASE 4", ";\tDB 4",
          ";\t%CASE 5", "\tDB 5", ";\t%ENDSW", "\tDB 1", ";\t%DEFAULT", ";\t%SWITCH 1",
          ";\t%CASE 1", ";\t%ENDSW", ";\tDB 9", ";\t%ENDSW", "\tDB 0", "\tEND"]),
    case("conditionals inside a switch and a switch inside a conditional",
         ["\t%SWITCH 1", "\t%CASE 1", "\t%IF 0", "\tDB 1", "\t%ELSE", "\tDB 2", "\t%ENDIF",
          "\t%ENDSW", "\t%IF 0", "\t%SWITCH 1", "\t%CASE 1", "\tDB 3", "\t%ENDSW",
          "\t%ENDIF", "\tEND"],
         [";\t%SWITCH 1", ";\t%CASE 1", ";\t%IF 0", ";\tDB 1", ";\t%ELSE", "\tDB 2",
          ";\t%ENDIF", ";\t%ENDSW", ";\t%IF 0", ";\t%SWITCH 1", ";\t%CASE 1", ";\tDB 3",
          ";\t%ENDSW", ";\t%ENDIF", "\tEND"]),

    # END while skipping.
    case("END while looking for a case gives 2014 and ends the run",
         ["\t%SWITCH 3", "\t%CASE 1", "\tDB 1", "\tEND", "\tDB 2"],
         [";\t%SWITCH 3", ";\t%CASE 1", ";\tDB 1", "\tEND", Diag(4, 2014)]),
    case("END while skipping after the selected case gives 2014",
         ["\t%SWITCH 1", "\t%CASE 1", "\tDB 1", "\t%CASE 2", "\tDB 2", "\tEND"],
         [";\t%SWITCH 1", ";\t%CASE 1", "\tDB 1", ";\t%CASE 2", ";\tDB 2", "\tEND",
          Diag(6, 2014)]),
    case("source ending inside a switch skip: the inserted END's 1003 hides 2014",
         ["\t%SWITCH 3", "\t%CASE 1", "\tDB 1"],
         [";\t%SWITCH 3", ";\t%CASE 1", ";\tDB 1", "\tEND", Diag(4, 1003)]),

    # Closers without an open switch.
    case("stray ENDSW is written, stray CASE and DEFAULT skip to the next unmatched ENDSW",
         ["\t%ENDSW", "\tDB 1", "\t%CASE 1", "\tDB 2", "\t%SWITCH 1", "\t%CASE 1",
          "\tDB 3", "\t%ENDSW", "\tDB 4", "\t%ENDSW", "\tDB 5", "\t%DEFAULT", "\tDB 6",
          "\t%ENDSW", "\tEND"],
         [";\t%ENDSW", "\tDB 1", ";\t%CASE 1", ";\tDB 2", ";\t%SWITCH 1", ";\t%CASE 1",
          ";\tDB 3", ";\t%ENDSW", ";\tDB 4", ";\t%ENDSW", "\tDB 5", ";\t%DEFAULT",
          ";\tDB 6", ";\t%ENDSW", "\tEND"]),
    case("stray CASE reaching END gives 2014",
         ["\t%CASE 1", "\tDB 1", "\tEND"],
         [";\t%CASE 1", ";\tDB 1", "\tEND", Diag(3, 2014)]),

    # Labels: the dispatcher warns, the skip does not look.
    case("labels warn on dispatched switch statements only",
         ["L1\t%SWITCH 2", "L2\t%CASE 1", "\tDB 1", "L3\t%CASE 2", "\tDB 2",
          "L4\t%ENDSW", "\tEND"],
         [";L1\t%SWITCH 2", Diag(1, 1002), ";L2\t%CASE 1", ";\tDB 1", ";L3\t%CASE 2",
          "\tDB 2", ";L4\t%ENDSW", Diag(6, 1002), "\tEND"]),

    # Inside expansions only the selected lines are written, unless
    # SHOWCOMMENTS is on.
    case("switch in a macro body selects by the argument",
         ["SEL\t%MACRO N", "\t%SWITCH N", "\t%CASE 1", "\tDB 'one'", "\t%DEFAULT",
          "\tDB 'other'", "\t%ENDSW", "\t%ENDM", "\tSEL 1", "\tSEL 2", "\tEND"],
         [";SEL\t%MACRO N", ";\t%SWITCH N", ";\t%CASE 1", ";\tDB 'one'", ";\t%DEFAULT",
          ";\tDB 'other'", ";\t%ENDSW", ";\t%ENDM",
          "\t;SEL 1", "\tlistoff", "\tDB 'one'", "\tliston",
          "\t;SEL 2", "\tlistoff", "\tDB 'other'", "\tliston", "\tEND"]),
    case("switch in a macro body with SHOWCOMMENTS",
         ["SEL\t%MACRO N", "\t%SWITCH N", "\t%CASE 1", "\tDB 'one'", "\t%DEFAULT",
          "\tDB 'other'", "\t%ENDSW", "\t%ENDM", "\tSEL 1", "\tSEL 2", "\tEND"],
         [";SEL\t%MACRO N", ";\t%SWITCH N", ";\t%CASE 1", ";\tDB 'one'", ";\t%DEFAULT",
          ";\tDB 'other'", ";\t%ENDSW", ";\t%ENDM",
          "\t;SEL 1", "\tlistoff", ";\t%SWITCH 1", ";\t%CASE 1", "\tDB 'one'",
          ";\t%DEFAULT", ";\tDB 'other'", ";\t%ENDSW", ";\t%ENDM", "\tliston",
          "\t;SEL 2", "\tlistoff", ";\t%SWITCH 2", ";\t%CASE 1", ";\tDB 'one'",
          ";\t%DEFAULT", "\tDB 'other'", ";\t%ENDSW", ";\t%ENDM", "\tliston", "\tEND"],
         args=["SHOWCOMMENTS"]),
]
