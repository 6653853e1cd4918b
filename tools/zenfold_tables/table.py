"""A table: a dict from FROM to TO, in the order its entries were made. A
FROM of one character becomes one or two (the single and the pair line); a
FROM of two, a joined pair, becomes one (the third line). Groups fold into
one table as if zenfold ran once per group."""
from .common import UsageError, shown
from .groups import GROUPS


def joined(table):
    return {k: v for k, v in table.items() if len(k) == 2}


def convert(table, text):
    """text as zenfold converts it by the table: a joined pair first, then the
    character by itself."""
    out, i = [], 0
    while i < len(text):
        if text[i:i + 2] in table and i + 1 < len(text):
            out.append(table[text[i:i + 2]])
            i += 2
        else:
            out.append(table.get(text[i], text[i]))
            i += 1
    return "".join(out)


def _cannot(case, first, then):
    in_turn = convert(then, convert(first, case))
    return UsageError(f"the groups cannot be folded into one table: {shown(case)} becomes {in_turn} by the groups "
                      "in turn, which one table cannot write")


def _too_long(c, result):
    return UsageError(f"{shown(c)} would become {len(result)} characters, {result}; "
                      "zenfold replaces a character by one or two")


def _charwise(first, then):
    """The table of `first` then `then` where neither holds a joined pair:
    each result of `first` goes through `then` character by character."""
    table = {}
    for c, result in first.items():
        table[c] = "".join(then.get(x, x) for x in result)
    for c, result in then.items():
        table.setdefault(c, result)
    return table


def _refuse_spanning(first, then, image, tokens):
    """Refuses a joined pair of `then` that would take one character of a
    two-character image, or the image of a joined pair of `first`, together
    with a character of the image before or after it: one table would need
    a joined pair longer than two characters, or one that becomes two."""
    pairs_after = joined(then)

    def free_end(token):
        """The last character of a token's image that `then` may join with
        the next image, or None."""
        w = image[token]
        return None if len(w) == 2 and w in pairs_after else w[-1]

    for token in tokens:
        w = image[token]
        if len(w) == 1 and len(token) == 1:
            continue
        for key in pairs_after:
            if key[1] == w[0]:
                before = [p for p in tokens if free_end(p) == key[0]]
                if before:
                    raise _cannot(before[0] + token, first, then)
            if free_end(token) == key[0]:
                after = [d for d in tokens if image[d][0] == key[1]]
                if after:
                    raise _cannot(token + after[0], first, then)


def _pairs_across(first, then, image, chars, table):
    """Adds the joined pairs of `then` that two characters' images make, as
    joined pairs of those two characters. Refused where the second character
    begins a joined pair of `first`, which would cut the text otherwise."""
    by_image = {}
    for c in chars:
        if len(image[c]) == 1:
            by_image.setdefault(image[c], []).append(c)
    starts = {k[0]: k for k in joined(first)}
    for key, result in joined(then).items():
        for p in by_image.get(key[0], []):
            for d in by_image.get(key[1], []):
                if p + d in table:
                    continue  # first joins them itself
                if d in starts:
                    raise _cannot(p + starts[d], first, then)
                table[p + d] = result


def compose(first, then):
    """The one table that converts as `first` followed by `then`, or a
    UsageError naming the first text it cannot do.

    `first` cuts the text into tokens, a joined pair or a character by
    itself, each with its image; `then` reads the images joined. A joined
    pair of `then` across two tokens becomes a joined pair of the table where
    both tokens are characters with one-character images; where it would need
    more, or would cut the text otherwise than `first` does, it is refused."""
    if not joined(first) and not joined(then):
        return _charwise(first, then)
    pairs_after = joined(then)
    chars = [c for c in first if len(c) == 1] + [x for k in joined(first) for x in k]
    chars += [c for c in then if len(c) == 1] + [x for k in pairs_after for x in k]
    chars = list(dict.fromkeys(chars))
    image = {c: first.get(c, c) for c in chars}
    image.update(joined(first))
    tokens = list(chars) + list(joined(first))
    _refuse_spanning(first, then, image, tokens)

    table = {}
    for token in tokens:
        w = image[token]
        result = pairs_after[w] if len(w) == 2 and w in pairs_after else "".join(then.get(x, x) for x in w)
        if len(token) == 1 and len(result) > 2:
            raise _too_long(token, result)
        table[token] = result
    _pairs_across(first, then, image, chars, table)
    # A joined pair that comes out as two characters may go where its
    # characters by themselves give the same and nothing else is cut apart.
    starts = {k[0] for k in table if len(k) == 2}
    for token, result in list(table.items()):
        if len(token) == 2 and len(result) == 2:
            if table.get(token[0], token[0]) + table.get(token[1], token[1]) != result or token[1] in starts:
                raise _cannot(token, first, then)
            del table[token]
    return {c: r for c, r in table.items() if r != c}


def fold(group_names):
    """The table of the groups applied one after the other. Entries keep the
    order in which their characters first appear."""
    table = {}
    for name in group_names:
        entries = {}
        for c, result in GROUPS[name][1]():
            entries.setdefault(c, result)
        table = compose(table, entries)
        for c, result in table.items():
            if len(result) > 2:
                raise _too_long(c, result)
    return {c: result for c, result in table.items() if result != c}


def parse_add(text):
    """-a FROM=TO: one character, '=', one or two characters; or two
    characters, '=', one."""
    if any(c in "\r\n" for c in text):
        raise UsageError("-a: a line end cannot be in a table")
    if len(text) in (3, 4) and text[1] == "=":
        return text[0], text[2:]
    if len(text) in (4, 5) and text[2] == "=" and (len(text) == 4 or text[3:] == text[:2]):
        return text[:2], text[3:]
    raise UsageError(f'-a takes FROM=TO, one character and one or two, or two characters and one, not "{text}"')


def reversed_table(table):
    """Each entry turned round (a character that becomes two gives a joined
    pair and the other way round); refused for two entries with the same
    result."""
    turned = {}
    for c, result in table.items():
        if result in turned:
            raise UsageError(f"-r cannot reverse {shown(turned[result])} and {shown(c)}: both become {result}")
        turned[result] = c
    return turned


def build(group_names, additions, reverse_it, exceptions):
    table = fold(group_names)
    for frm, to in additions:
        table[frm] = to
    table = {c: result for c, result in table.items() if result != c}
    if reverse_it:
        table = reversed_table(table)
    return {c: result for c, result in table.items() if not any(x in exceptions for x in c)}
