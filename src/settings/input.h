/*
** Keyboard and controller bindings of the 11 input actions, the emulated
** 3-button pad word built from them each frame, and the set of open game
** controllers with the one that counts as active (and gets rumble).
*/
#ifndef SV_INPUT_H
#define SV_INPUT_H

#include <SDL.h>

#include <cstdint>
#include <cstdio>

#include "io.h"  /* the pad word and its bits */

enum input_action {
    INPUT_UP, INPUT_DOWN, INPUT_LEFT, INPUT_RIGHT, INPUT_A, INPUT_B, INPUT_C,
    INPUT_START, INPUT_REWIND, INPUT_MENU, INPUT_FAST, INPUT_ACTION_COUNT
};

enum { PADS_MAX = 8 };

/* The open controllers, packed in entries 0 to count - 1; active is -1
** when none has been chosen. */
struct pad_set {
    SDL_GameController *pads[PADS_MAX];
    SDL_JoystickID ids[PADS_MAX];
    int count;
    int active;
};
extern pad_set pads;

/* The file name of each action ("up" ... "fast"). */
extern const char *const input_action_names[INPUT_ACTION_COUNT];

/* Sets all keys and buttons of `settings` to the defaults. */
void input_defaults(void);

/* Settings-file hook: true when key is "key_" or "pad_" and an action's
** name; a value SDL cannot name leaves the binding. */
bool input_ini_load(const char *key, const char *value);

/* Writes the comment line and the 22 binding lines. */
void input_ini_save(FILE *file);

/* The action's key is down in keystate (when given), else its button is
** down on controller (when given). */
bool input_held(int action, const Uint8 *keystate, SDL_GameController *controller);

/* A controller-button press or a (non-repeat) key press of the action. */
bool input_event_is(int action, const SDL_Event *event);

/* The emulated pad word from keys, buttons and the left stick. */
pad_bits input_pad_bits(const Uint8 *keystate, SDL_GameController *controller);

/* Display names of the action's key and button; "(none)" when unnamed. */
const char *input_key_name(int action);
const char *input_button_name(int action);

/* Rebind with swap: an action holding the new key or button gets this
** action's old one, so no binding is left doubled. */
void input_bind_key(int action, int scancode);
void input_bind_button(int action, int button);

/* Enables controller events and opens every attached game controller. */
void pads_init(void);

/* Opens the game controller at this joystick index, unless it is open,
** not a game controller, or 8 are open. It becomes the active one. */
void open_device(int index);

/* Keeps the controller set and the active controller up to date; never
** consumes the event. */
void pads_event(const SDL_Event *event);

/* The active controller, else the first attached one, else NULL. */
SDL_GameController *pads_active(void);

/* Rumbles the controller pads_active gives; strengths are 0..1. */
void pads_rumble(float low, float high, int ms);

#endif
