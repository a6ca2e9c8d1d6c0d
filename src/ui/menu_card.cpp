/*
** The pause menu card's descriptions: one text per action row and per
** option that has a row, looked up by the focused row.
*/
#include "menu.h"

#include "options.h"
#include "settings.h"

struct option_about {
    int option;
    const char* text;
};

static const option_about option_texts[] = {
    {0, "Shows more of the world at the sides, streamed by the game's own map code. Off is the original 4:3 picture."},
    {1, "The shape of the widescreen picture."},
    {3, "Scales by whole numbers only, so every game pixel is the same size (black borders around the picture)."},
    {5, "Lifts the hardware's limit of sprites on one line, so crowded scenes no longer flicker."},
    {6, "Hold the rewind key to step back in time."},
    {9, "Ilo takes no damage and his health stays full, whatever hits him."},
    {10, "Spirit power stays full, so the spirits can be called and kept as long as you like."},
    {11, "Weapons never wear out: a weapon keeps its uses however often it strikes."},
    {12, "Enemies take double or four times the damage from every hit, or fall to a single one. Bosses too."},
    {13, "Ilo walks and runs one and a half or two times as fast. Walls still stop him. If a scripted scene stalls, set it back to Normal."},
    {14, "Draws each layer at a higher resolution, rounding the edges of the pixel art. Native is the original look; 6x (2544 x 1344) is for 1440p and 4K screens and needs a fast CPU."},
    {15, "The game moves things 30 times a second; this draws each sprite between its moves, so motion is fluid on fast screens."},
    {17, "Scanlines, a curved CRT tube or an LCD grid laid over the picture, like the screens of the time."},
    {19, "Gives the console's processor more time each frame, so busy scenes no longer slow down. Music and speed stay the same."},
    {20, "The game's volume."},
    {23, "Crisper edges after scaling, without halos: soft edges are sharpened, hard pixel edges are left alone."},
    {24, "How the layers are scaled for the internal resolution: Edge rounds corners, Smooth (xBR) follows curves and slopes, Sharp keeps every pixel square, exactly as drawn. Edge and Smooth leave dither patterns crisp."},
    {25, "Fire, magic, gems and bright metal glow softly into their surroundings. Daylight scenes are left as they are."},
    {26, "Original is the console's sound as emulated. Clean removes aliasing, the hum and clipping; Rich adds wider stereo and a light room."},
    {27, "The spirits and their magic give off particles by element: embers from fire, drops from water, wisps from shadow, leaves from plants. Ilo, the people of Ardun, enemies, items and the HUD give none."},
    {28, "Ilo kicks up what is under his feet as he walks: puffs of dust on sand and stone, bits of grass, splashes and rings in water."},
    {29, "The sea, rivers and pools roll with slow swells, foam where they meet the shore and anyone stand" "ing in them, glint along the crests and reflect the people and things above them."},
    {30, "High-resolution replacements for the game's tiles, from a folder in texture_packs next to the game. None is the original art."},
    {31, "Writes every tile shown on screen once to texture_packs/dump, named by its key: the starting point for making a pack."},
    {32, "The damage of every hit rises from the enemy as a number, gold for a one-hit kill; with health bars, a bar over an enemy shows what it has left for a few seconds after each hit."},
    {33, "The controller rumbles when Ilo lands a hit, harder for a kill and when he is hit, and softly when a spirit is called."},
    {34, "How fast the game runs while the fast-forward key is held (Tab, or RB on a controller; change it in Controls)."},
    {35, "This session's play time in the top corner of the picture, for speedruns and keeping track. The total is under Stats."},
    {36, "Chests, pots, enemies and the items lying about give other restoratives (and, with weapons, other weapons) than they used to. Each spot keeps its prize for the seed; turning it on picks a new seed. Keys, upgrades, spirit stones and the Bomb never change, so the game can always be finished."},
    {37, "A high-dynamic-range grade for any screen: deeper shadows, brighter highlights and richer colour, so fire, magic and gems stand out. Strong goes further."},
    {38, "Shows in the top-left corner how many pictures a second reach the screen, the internal resolution, and how long each picture takes: putting the layers together, the effects (on the CPU or the graphics card) and sending it to the graphics card."},
    {39, "When pictures cannot keep up with your display, the internal resolution steps down (6x, 4x, 3x, 2x) until they do, and back up when there is room again. It never goes above the Internal resolution you picked."},
    {40, "On the CPU, lighting, the HDR look and sharpening in one pass over each band of the picture instead of a pass each over the whole picture. It saves a trip through memory but works a little more per band: try it on a PC with slow memory. Particles, damage numbers and the timer are then drawn after sharpening."},
    {41, "The CPU's effects loops work on eight pixels at a time with AVX2 instructions, on processors that have them (almost every PC since 2013). The result is the same."},
    {42, "Lighting, the HDR look and sharpening on the graphics card instead of the CPU, in one pass. It uses Direct3D 11 (or OpenGL where that is missing), picked as the window opens, so turning it on or off takes effect the next time the game starts; without either the CPU does them as before."},
    /* 43: see language_about */
    {44, "The colours' tone: Warm is a sunlit gold, Cool a moonlit blue, Vivid richer colour everywhere. It changes the console's own colours, so every effect follows."},
    {45, "For red-, green- or blue-blind players: colours that eye would see as the same are moved apart, so enemies, items, gems and magic stand out from what is around them."},
    {46, "Fire, magic and the spirits light up the ground and walls around them, and dark places such as caves and dungeons dim a little so their light shows. Daylight scenes are only lit, never darkened. Strong goes further."},
};

static const char* language_about(void)
{
    return settings_language_count() > 1
               ? "The version of the game played: each country's cartridge has its own language. Changing it starts "
                 "that version from its title screen, with its own saves; unsaved progress here is lost."
               : "The version of the game played: each country's cartridge has its own language. Add another "
                 "country's ROM in the launcher (Game, ROM) to choose it here.";
}

static const char* action_about(int action)
{
    switch (action) {
    case ACT_RESUME:
        return "Back to the game.";
    case ACT_RESET:
        return "Starts the game over from the beginning. Unsaved progress is lost.";
    case ACT_QUIT:
        return "Closes the game. Unsaved progress is lost; the game's own saves stay.";
    case ACT_CONTROLS:
        return "The keyboard key and controller button for every action.";
    case ACT_OUTFIT:
        return "Pick colours for Ilo's clothes, hair, skin and jewellery, and animate them if you like (shimmer, "
               "pulse, rainbow, flame), with a preview before you apply them.";
    case ACT_MAP:
        return "Fills in as you explore: everything that has been on screen in this area, with Ilo's place "
               "blinking.";
    default:
        return nullptr;
    }
}

const char* menu_about(const menu_item& item)
{
    if (item.kind == ITEM_ACTION) return action_about(item.value);
    if (item.kind != ITEM_SETTING) return nullptr;
    if (item.value == OPT_LANGUAGE) return language_about();
    for (const option_about& a : option_texts)
        if (a.option == item.value) return a.text;
    return nullptr;
}
