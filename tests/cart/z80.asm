; Sound CPU stub: parks itself with interrupts off until later programs
; give it work.
        org 0
        di
        im 1
park:   jr park
