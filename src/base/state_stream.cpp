/*
** The state stream's two primitives; see state_stream.h.
*/
#include "state_stream.h"

#include <cstring>

void state_io(state_stream *stream, void *data, size_t n)
{
    if (!stream->ok) return;
    // Comparing with capacity - n avoids the sum position + n, which could wrap; testing n first
    // keeps that subtraction from going below zero.
    if (n > stream->capacity || stream->position > stream->capacity - n) {
        stream->ok = 0;
        return;
    }
    if (n == 0) return;
    uint8_t *at = stream->buffer + stream->position;
    if (stream->direction == STATE_SAVE)
        std::memcpy(at, data, n);
    else
        std::memcpy(data, at, n);
    stream->position += n;
}

void state_fail(state_stream *stream)
{
    stream->ok = 0;
}
