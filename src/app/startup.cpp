/*
** Start-up and the headless path: the order in which the program brings
** the settings, the command line, SDL, the ROM and the machine up before a
** headless run takes over. The window run starts from `window_run`.
*/
#include "startup.h"

#include "bus.h"
#include "cli.h"
#include "combat.h"
#include "headless.h"
#include "launcher.h"
#include "menu.h"
#include "instr_hook.h"
#include "patch_check.h"
#include "m68k.h"
#include "motion.h"
#include "options.h"
#include "preview.h"
#include "machine.h"
#include "rewind.h"
#include "rom.h"
#include "rom_search.h"
#include "savestate.h"
#include "settings.h"
#include "shell.h"
#include "slots.h"
#include "texpack.h"
#include "vdp.h"
#include "filters.h"
#include "gpu_fx.h"
#include "light.h"
#include "ui_kit.h"
#include "user_file.h"
#include "window_run.h"
#include "launcher.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static uint32_t trace_pc(void) { return m68k_get_reg(nullptr, M68K_REG_PPC); }

static void state_loaded(void)
{
    motion_reset();
    fx_clear();
    combat_clear();
}

/* The lower layers reach the upper ones only through these hooks, all
** connected here before anything runs. */
static void connect_hooks(void)
{
    vdp_trace_pc = trace_pc;
    machine_block_hook = motion_block;
    machine_block_hook_wants = motion_watches;
    machine_block_quiet_hook = motion_block;
    machine_block_quiet = motion_quiet;
    vdp_hooks.player_entries = motion_player_entries;
    vdp_hooks.entry_owner = motion_entry_owner;
    vdp_hooks.pack_tile = texpack_tile;
    vdp_hooks.pack_frame = texpack_frame;
    state_loaded_hook = state_loaded;
    options_pack_list = texpack_list;
    hd_overlay_hooks = {combat_active, combat_draw};
    menu_sound = play_menu_sound;
}

const char *startup_load_rom(const cli_options *o, const char **shown)
{
    *shown = settings.rom_path;
    if (settings.rom_path[0]) return bus_load_rom(settings.rom_path);
    if (!o->rom_too_long) return "no ROM selected";
    *shown = o->rom_too_long;
    return "the path is longer than 1023 bytes";
}

/* A window run that SDL could only give its offscreen or dummy driver,
** which the user did not ask for: there is no display to show it on. */
static bool no_display(void)
{
    const char *asked = std::getenv("SDL_VIDEODRIVER");
    const char *driver = SDL_GetCurrentVideoDriver();
    if ((asked && *asked) || !driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0))
        return false;
    std::fprintf(stderr,
                 "no display: SDL found no X11 or Wayland display, only its %s driver; use --headless for runs "
                 "without a window\n",
                 driver);
    return true;
}

int SDL_main(int argc, char **argv)
{
    connect_hooks();
    console_attach();
    if (char *path = SDL_GetBasePath()) {
        /* Every data file's path starts with the folder; a cut one would
        ** put them in another folder under merged names. */
        bool fits = settings_set_base(path);
        if (!fits) std::fprintf(stderr, "The program's folder path is longer than 1023 bytes: %s\n", path);
        SDL_free(path);
        if (!fits) return 1;
    }
    char settings_path[1100];
    user_file_path(settings_path, sizeof settings_path, base_dir, "settings.ini");
    slot_init(base_dir);
    bring_over_old_build(base_dir);
    settings_load(settings_path);

    static cli_options o;
    cli_defaults(&o);
    if (argc >= 2) {
        int code = cli_parse(argc, argv, &o);
        if (code >= 0) return code;
    }
    if (o.launcher_shot) {
        apply_settings();
        return launcher_screenshot(o.launcher_shot, o.launcher_width, o.launcher_tab, o.launcher_seconds) != 0;
    }
    bool headless = o.headless != 0;
    if (SDL_Init(headless ? 0 : SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    if (!headless) {
        if (no_display()) {
            SDL_Quit();
            return 1;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER) != 0) {
            std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
            SDL_Quit();
            return 1;
        }
        return window_run(&o, settings_path);
    }

    shell_headless = 1;
    const char *shown;
    const char *error = startup_load_rom(&o, &shown);
    if (error) {
        std::fprintf(stderr, "Could not load the game's ROM:\n%s\n\nPath: %s\n", error, shown);
        SDL_Quit();
        return 1;
    }
    settings_use_rom(settings.rom_path);
    std::memset(bus.sram, 0xFF, sizeof bus.sram);
    apply_settings();
    machine_reset();
    if (o.patch_check) {
        int code = machine_patch_check();
        SDL_Quit();
        return code;
    }
    rewind_reset(settings.rewind ? (uint64_t)settings.rewind_mb * 1048576u : 0);
    int code = headless_run(&o);
    SDL_Quit();
    return code;
}
