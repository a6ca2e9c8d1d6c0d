"""Handlers of this family (not yet written)."""


def ops():
    return []
