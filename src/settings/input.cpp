/*
** Input bindings and pads. The bindings live in `settings` (keys and
** buttons by action); this module owns their defaults, file lines, names
** and rebinding, turns them into the pad word, and keeps the open game
** controllers in `pads`. Main thread only.
*/
#include "input.h"

#include "settings.h"

#include <cstring>

// Two int tables in `settings`, indexed by action, hold the bindings; the held tests, the press
// test and the pad word read them directly, so a rebind works at once. Controllers enter through
// open_device, from pads_init or an added event, and leave through remove_pad, which keeps `pads`
// packed. pads_event moves the active index, and pads_active checks it again before rumble uses
// it. input_defaults should run before the settings lines load, because an unreadable value leaves
// its entry as it was.
pad_set pads = {{}, {}, 0, -1};

// Entries follow input_action, and the first eight also line up with action_bits. Loading and
// saving both use these words, so changing one orphans that action's lines in existing settings
// files.
const char *const input_action_names[INPUT_ACTION_COUNT] = {
    "up", "down", "left", "right", "a", "b", "c", "start", "rewind", "menu", "fast",
};

static const int default_keys[INPUT_ACTION_COUNT] = {82, 81, 80, 79, 29, 27, 6, 40, 42, 41, 43};
// SDL button numbers in action order: "fast", the last, has 10, which button_names shows as RB.
static const int default_buttons[INPUT_ACTION_COUNT] = {11, 12, 13, 14, 2, 0, 1, 6, 9, 4, 10};

/* Pad bit of actions 0 to 7; A, B and C are not in action order. */
static const pad_bits action_bits[8] = {
    PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT, PAD_A, PAD_B, PAD_C, PAD_START,
};

// Indexed by SDL's button number, so the order must stay SDL's.
static const char *const button_names[21] = {
    "A", "B", "X", "Y", "Back", "Guide", "Start", "Left stick", "Right stick", "LB", "RB",
    "D-pad up", "D-pad down", "D-pad left", "D-pad right", "Share", "Paddle 1", "Paddle 2",
    "Paddle 3", "Paddle 4", "Touchpad",
};

// SDL axes run from -32768 to 32767. Making a pad active takes a larger push than steering, so
// slight drift does not steal the active place.
enum { STICK_THRESHOLD = 12000, ACTIVATE_THRESHOLD = 16000 };

static bool valid_action(int action)
{
    return action >= 0 && action < INPUT_ACTION_COUNT;
}

void input_defaults(void)
{
    for (int i = 0; i < INPUT_ACTION_COUNT; i++) {
        settings.keys[i] = default_keys[i];
        settings.buttons[i] = default_buttons[i];
    }
}

static int action_by_name(const char *name)
{
    for (int i = 0; i < INPUT_ACTION_COUNT; i++)
        if (!std::strcmp(name, input_action_names[i]))
            return i;
    return -1;
}

bool input_ini_load(const char *key, const char *value)
{
    bool is_key = !std::strncmp(key, "key_", 4);
    if (!is_key && std::strncmp(key, "pad_", 4))
        return false;
    // Both prefixes are four characters long: "key_rewind" leaves "rewind", action 8.
    int action = action_by_name(key + 4);
    if (action < 0)
        return false;
    if (is_key) {
        SDL_Scancode code = SDL_GetScancodeFromName(value);
        // An empty or unknown name gives SDL_SCANCODE_UNKNOWN, so the binding stays, yet the line
        // still counts as recognised.
        if (code != SDL_SCANCODE_UNKNOWN)
            settings.keys[action] = code;
    } else {
        SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(value);
        if (b != SDL_CONTROLLER_BUTTON_INVALID)
            settings.buttons[action] = b;
    }
    return true;
}

/* SDL's name of a stored key, empty for a value outside its table. */
static const char *scancode_name(int key)
{
    if (key < 0 || key >= SDL_NUM_SCANCODES)
        return "";
    return SDL_GetScancodeName((SDL_Scancode)key);
}

void input_ini_save(FILE *file)
{
    std::fprintf(file, "# Controls: keyboard key and controller button for each action\n");
    for (int i = 0; i < INPUT_ACTION_COUNT; i++) {
        int b = settings.buttons[i];
        // These are SDL's own button strings, not button_names, because input_ini_load reads them
        // back through SDL. The range check comes before the cast.
        const char *bname = (b >= 0 && b < SDL_CONTROLLER_BUTTON_MAX)
                                ? SDL_GameControllerGetStringForButton((SDL_GameControllerButton)b)
                                : nullptr;
        std::fprintf(file, "key_%s=%s\n", input_action_names[i], scancode_name(settings.keys[i]));
        std::fprintf(file, "pad_%s=%s\n", input_action_names[i], bname ? bname : "");
    }
}

static bool key_down(int key, const Uint8 *keystate)
{
    // Scancode 0 is SDL's "unknown" and never counts as held; 511 is the last index of SDL's key
    // state array.
    return keystate && key >= 1 && key <= 511 && keystate[key];
}

static bool button_down(int button, SDL_GameController *controller)
{
    return controller && SDL_GameControllerGetButton(controller, (SDL_GameControllerButton)button);
}

bool input_held(int action, const Uint8 *keystate, SDL_GameController *controller)
{
    if (!valid_action(action))
        return false;
    return key_down(settings.keys[action], keystate) || button_down(settings.buttons[action], controller);
}

bool input_event_is(int action, const SDL_Event *event)
{
    if (!valid_action(action) || !event)
        return false;
    if (event->type == SDL_CONTROLLERBUTTONDOWN)
        return event->cbutton.button == settings.buttons[action];
    // Skipping repeats makes a held key count as one press.
    if (event->type == SDL_KEYDOWN && !event->key.repeat)
        return (int)event->key.keysym.scancode == settings.keys[action];
    return false;
}

pad_bits input_pad_bits(const Uint8 *keystate, SDL_GameController *controller)
{
    pad_bits bits = 0;
    if (!keystate && !controller)
        return 0;
    // Only the first eight actions have a pad bit; rewind, menu and fast stay out of the word.
    for (int i = 0; i < 8; i++)
        if (key_down(settings.keys[i], keystate) || button_down(settings.buttons[i], controller))
            bits |= action_bits[i];
    if (controller) {
        int x = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
        int y = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
        // SDL's y axis grows downwards, so negative is up: -12001 sets PAD_UP, -12000 does not.
        // The stick adds to bits already set by keys and buttons.
        if (y < -STICK_THRESHOLD)
            bits |= PAD_UP;
        if (y > STICK_THRESHOLD)
            bits |= PAD_DOWN;
        if (x < -STICK_THRESHOLD)
            bits |= PAD_LEFT;
        if (x > STICK_THRESHOLD)
            bits |= PAD_RIGHT;
    }
    return bits;
}

const char *input_key_name(int action)
{
    if (!valid_action(action))
        return "(none)";
    const char *name = scancode_name(settings.keys[action]);
    if (!name || !*name)
        return "(none)";
    // Changed for display only; the settings file keeps "Return", which SDL can read back.
    return std::strcmp(name, "Return") ? name : "Enter";
}

const char *input_button_name(int action)
{
    if (!valid_action(action))
        return "(none)";
    int b = settings.buttons[action];
    return (b >= 0 && b <= 20) ? button_names[b] : "(none)";
}

// With up on 82 and down on 81, binding up to 81 gives down 82 and up 81.
static void bind_with_swap(int32_t *table, int action, int value)
{
    if (!valid_action(action))
        return;
    int old = table[action];
    for (int i = 0; i < INPUT_ACTION_COUNT; i++)
        if (i != action && table[i] == value)
            table[i] = old;
    table[action] = value;
}

void input_bind_key(int action, int scancode)
{
    bind_with_swap(settings.keys, action, scancode);
}

void input_bind_button(int action, int button)
{
    bind_with_swap(settings.buttons, action, button);
}

static int pad_index(SDL_JoystickID id)
{
    for (int i = 0; i < pads.count; i++)
        if (pads.ids[i] == id)
            return i;
    return -1;
}

void pads_init(void)
{
    SDL_GameControllerEventState(SDL_ENABLE);
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        open_device(i);
}

void open_device(int index)
{
    if (!SDL_IsGameController(index))
        return;
    // SDL also reports controllers present at startup as added, so one opened by pads_init can
    // come round again; without this check it would take two entries.
    if (pad_index(SDL_JoystickGetDeviceInstanceID(index)) >= 0)
        return;
    if (pads.count >= PADS_MAX)
        return;
    SDL_GameController *c = SDL_GameControllerOpen(index);
    if (!c)
        return;
    pads.pads[pads.count] = c;
    // Later events carry the instance id, while the device index can shift as devices come and go.
    pads.ids[pads.count] = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    pads.active = pads.count;
    pads.count++;
}

static void remove_pad(int i)
{
    SDL_GameControllerClose(pads.pads[i]);
    for (int k = i; k + 1 < pads.count; k++) {
        pads.pads[k] = pads.pads[k + 1];
        pads.ids[k] = pads.ids[k + 1];
    }
    pads.count--;
    pads.pads[pads.count] = nullptr;
    // Follows the shift: removing entry 1 of three turns active 2 into 1. If the active pad itself
    // goes, the first remaining one takes over, or -1 when none is left.
    if (pads.active > i)
        pads.active--;
    else if (pads.active == i)
        pads.active = pads.count > 0 ? 0 : -1;
}

void pads_event(const SDL_Event *event)
{
    if (!event)
        return;
    int i;
    switch (event->type) {
    case SDL_CONTROLLERAXISMOTION:
        i = pad_index(event->caxis.which);
        if (i >= 0 && (event->caxis.value > ACTIVATE_THRESHOLD || event->caxis.value < -ACTIVATE_THRESHOLD))
            pads.active = i;
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        i = pad_index(event->cbutton.which);
        if (i >= 0)
            pads.active = i;
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // For an added device `which` is a joystick index; in the other events here it is an
        // instance id.
        open_device(event->cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        i = pad_index(event->cdevice.which);
        if (i >= 0)
            remove_pad(i);
        break;
    default:
        break;
    }
}

SDL_GameController *pads_active(void)
{
    // A pad can be unplugged before its removal event is handled, hence the attached test. The
    // fallback below leaves pads.active unchanged.
    if (pads.active >= 0 && pads.active < pads.count && SDL_GameControllerGetAttached(pads.pads[pads.active]))
        return pads.pads[pads.active];
    for (int i = 0; i < pads.count; i++)
        if (SDL_GameControllerGetAttached(pads.pads[i]))
            return pads.pads[i];
    return nullptr;
}

static Uint16 rumble_strength(float s)
{
    // Written as a negation so that NaN also gives 0; converting NaN to an integer is undefined.
    if (!(s >= 0.0f))
        return 0;
    if (s > 1.0f)
        return 65535;
    // The fraction is cut off: 0.5 gives 32767.
    return (Uint16)(s * 65535.0f);
}

void pads_rumble(float low, float high, int ms)
{
    SDL_GameController *c = pads_active();
    // A negative time becomes 0, as the unsigned cast would turn -1 into over four billion
    // milliseconds.
    if (c)
        SDL_GameControllerRumble(c, rumble_strength(low), rumble_strength(high), ms < 0 ? 0 : (Uint32)ms);
}
