# zenfold: full-width to half-width and back, on Python's own strings.
from ._set import Set as Set, groups as groups
from ._zenfold import (Converter as Converter, codesets as codesets, convert as convert,
                       decode as decode, encode as encode, guess as guess, han_to_zen as han_to_zen, hira_to_kata as hira_to_kata,
                       kata_to_hira as kata_to_hira, zen_to_han as zen_to_han)

__version__: str
__all__ = ["zen_to_han", "han_to_zen", "hira_to_kata", "kata_to_hira", "convert", "Converter", "Set", "guess",
           "sets", "groups", "codesets", "decode", "encode"]

def sets() -> list[str]: ...
