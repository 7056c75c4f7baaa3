"""The game's pastel palette, shared by every picture."""

# Block colours by tile index: (light, base, deep). The bases are chosen so that every two
# differ by at least ΔE 15 (CIELAB) in normal vision and for protan, deutan and tritan
# dichromats too (check_colours.py measures the drawn tiles); each tile also has its own face
# and mark, so no player has to tell them apart by colour alone.
BLOCKS = {
    1: ("#FFD3E3", "#F283AB", "#C24A7A"),  # strawberry pink, a heart
    2: ("#CDE8FF", "#76BEF7", "#2F7CC4"),  # sky blue, a drop
    3: ("#FFF2B8", "#FBD55F", "#C9921A"),  # lemon, a star
    4: ("#E6FCE8", "#B4F0B9", "#4FA65C"),  # pale mint, a leaf
    5: ("#D3D2FA", "#7A79DF", "#4746A6"),  # periwinkle, a moon
}

INK = "#5A3446"        # outlines of faces and small details: a soft plum, never pure black
CHEEK = "#FF7FA8"
WHITE = "#FFFFFF"
CREAM = "#FFF8EC"
CREAM_DEEP = "#F3E2C8"
