"""Prints what openpyxl reads of a saved workbook's conditional formats, one
rule a line in priority order: its areas, type and every option it carries."""
import sys

import openpyxl


def colour(c):
    if c is None:
        return "-"
    return (c.rgb or "-")[-6:] if isinstance(c.rgb, str) else "-"


def cfvo(v):
    return f"{v.type}:{v.val if v.val is not None else '-'}"


wb = openpyxl.load_workbook(open(sys.argv[1], "rb"))
for ws in wb.worksheets:
    rules = []
    for cf in ws.conditional_formatting:
        for rule in cf.rules:
            rules.append((rule.priority, str(cf.sqref), rule))
    for priority, sqref, rule in sorted(rules, key=lambda r: r[0]):
        words = [ws.title, str(priority), sqref, rule.type, rule.operator or "-",
                 "stop" if rule.stopIfTrue else "go", "|".join(rule.formula or []) or "-"]
        if rule.type == "top10":
            words += [f"rank={rule.rank}", f"bottom={int(bool(rule.bottom))}", f"percent={int(bool(rule.percent))}"]
        if rule.type == "aboveAverage":
            words += [f"above={int(rule.aboveAverage in (None, True))}", f"equal={int(bool(rule.equalAverage))}",
                      f"std={rule.stdDev or 0}"]
        if rule.type in ("containsText", "timePeriod"):
            words += [f"text={rule.text or '-'}", f"period={rule.timePeriod or '-'}"]
        if rule.colorScale is not None:
            cs = rule.colorScale
            words += ["scale"] + [cfvo(v) + "/" + colour(c) for v, c in zip(cs.cfvo, cs.color)]
        if rule.dataBar is not None:
            db = rule.dataBar
            words += ["bar"] + [cfvo(v) for v in db.cfvo] + [colour(db.color)]
        if rule.iconSet is not None:
            ic = rule.iconSet
            words += ["icons", ic.iconSet or "3TrafficLights1", f"reverse={int(bool(ic.reverse))}",
                      f"show={int(ic.showValue in (None, True))}"] + [cfvo(v) for v in ic.cfvo]
        dxf = rule.dxf
        if dxf is not None:
            fill = dxf.fill
            fg = None
            if fill is not None:
                fg = fill.bgColor if fill.bgColor is not None and fill.bgColor.rgb not in (None, "00000000") \
                    else fill.fgColor
            words.append("fill=" + (colour(fg) if fg is not None else "-"))
            font = dxf.font
            words.append("font=" + (colour(font.color) if font is not None and font.color is not None else "-"))
            words.append(f"bold={int(bool(font is not None and font.b))}")
            words.append(f"italic={int(bool(font is not None and font.i))}")
        print(*words)
