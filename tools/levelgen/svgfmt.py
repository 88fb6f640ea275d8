"""Number and point formatting shared by the level art's writers."""


def f(v):
    """A coordinate with at most one decimal, without a trailing zero."""
    return f"{v:.1f}".rstrip("0").rstrip(".") if abs(v - round(v)) > 1e-9 else str(int(round(v)))


def pts(points):
    return " ".join(f"{f(x)},{f(y)}" for x, y in points)
