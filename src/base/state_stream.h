/*
** The state stream: the primitive every component uses to move its own
** record into or out of a save state. A stream is a byte buffer with a
** position and a direction; once a move fails, nothing more moves, so a
** component can write its record as a straight list of moves and check
** the flag once.
*/
#ifndef SV_STATE_STREAM_H
#define SV_STATE_STREAM_H

#include <cstddef>
#include <cstdint>

enum { STATE_LOAD = 0, STATE_SAVE = 1 };

/* Built on the stack by the caller. Once `ok` is 0 nothing more moves. */
struct state_stream {
    uint8_t *buffer;
    size_t position;
    size_t capacity;
    uint8_t direction;  /* STATE_SAVE: machine to buffer; STATE_LOAD: back */
    uint8_t ok;
};

/* Moves n bytes between the stream and data in the stream's direction.
** Does nothing once ok is 0; clears ok (moving nothing) when the move
** would pass the capacity. */
void state_io(state_stream *stream, void *data, size_t n);

/* Marks the stream failed: a component found data it cannot take. */
void state_fail(state_stream *stream);

#endif
