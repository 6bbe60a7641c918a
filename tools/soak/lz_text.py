"""Reads script contents the engine stored compressed (lz-string's UTF-16 form, the engine's `compressText`), so the
soak can look for a text inside them."""


def decompress_from_utf16(compressed):
    """The text `compressed` holds, or None when it is not a valid stream."""
    if not compressed:
        return ""
    codes = [ord(c) - 32 for c in compressed]
    reset = 16384
    state = {"value": codes[0], "position": reset, "index": 1}

    def bits(count):
        result, power = 0, 1
        for _ in range(count):
            bit = state["value"] & state["position"]
            state["position"] >>= 1
            if state["position"] == 0:
                state["position"] = reset
                state["value"] = codes[state["index"]] if state["index"] < len(codes) else 0
                state["index"] += 1
            if bit:
                result |= power
            power <<= 1
        return result

    dictionary = {}
    size, width, enlarge = 4, 3, 4
    kind = bits(2)
    if kind == 2:
        return ""
    if kind > 2:
        return None
    w = chr(bits(8 if kind == 0 else 16))
    dictionary[3] = w
    out = [w]
    while True:
        if state["index"] > len(codes):
            return None
        code = bits(width)
        if code in (0, 1):
            dictionary[size] = chr(bits(8 if code == 0 else 16))
            code = size
            size += 1
            enlarge -= 1
        elif code == 2:
            return "".join(out).encode("utf-16-le", "surrogatepass").decode("utf-16-le", "replace")
        if enlarge == 0:
            enlarge = 1 << width
            width += 1
        if code in dictionary:
            entry = dictionary[code]
        elif code == size:
            entry = w + w[0]
        else:
            return None
        out.append(entry)
        dictionary[size] = w + entry[0]
        size += 1
        enlarge -= 1
        w = entry
        if enlarge == 0:
            enlarge = 1 << width
            width += 1


def stored_text(content, is_compressed):
    """A record's text as the writer wrote it, whichever way it is stored."""
    if not content or not is_compressed:
        return content or ""
    text = decompress_from_utf16(content)
    return text if text is not None else content
