"""The game's pastel palette, shared by every picture."""

# Block colours by tile index: (light, base, deep)
BLOCKS = {
    1: ("#FFD0E2", "#FF8DB9", "#D8508A"),  # strawberry pink
    2: ("#C8E8FF", "#74BEF6", "#3586D0"),  # sky blue
    3: ("#FFF2B8", "#FFD55C", "#D69E1A"),  # lemon
    4: ("#C8F4DE", "#72D9A8", "#2E9F6C"),  # mint
    5: ("#E6DAFF", "#B49AF3", "#7656C9"),  # lavender
}

INK = "#5A3446"        # outlines of faces and small details: a soft plum, never pure black
CHEEK = "#FF7FA8"
WHITE = "#FFFFFF"
CREAM = "#FFF8EC"
CREAM_DEEP = "#F3E2C8"
