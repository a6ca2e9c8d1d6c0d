/*
** The pause menu card's descriptions: one text per action row here, the
** options' from their registry rows, looked up by the focused row.
*/
#include "menu.h"

#include "option_registry.h"
#include "options.h"
#include "settings.h"

// Picks a row's text by its kind. Action rows go through a switch on the action number, the
// language setting gets a text that depends on how many versions can be chosen, and other settings
// take the card text of their registry row. Null comes back for a slot row, for an action without
// a case and for an option the registry has no row for, so a caller must test the result unless it
// knows the row has a text.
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
    // Tested before the registry lookup, because this text depends on the language count at the
    // time of the call and a fixed registry text could not follow it.
    if (item.value == OPT_LANGUAGE) return language_about();
    const option_row* row = option_row_of(item.value);
    return row ? row->card : nullptr;
}
