/*
** The option registry's rows, one OPTION(...) per option in option_id
** order (the enum is made from this list). Included only by
** option_registry.h and options.h, each with its own OPTION macro.
**
** OPTION(id, model, ini, flags, places, label, hint, card)
**   model   how the options model steps and shows it: SWITCH(field) an
**           on/off switch, TOGGLE(field) on/off shown as text, SWITCH_OWN(field)
**           a switch with its own value text, CHOICE(field, words...) a value
**           stepped modulo its words, MIDDLE(field, a, b, c) three words with
**           the middle one for every value but 0 and 2, OWN its own rules
**   ini     its settings.ini line: INI_BOOL, INI_INT(..., lo, hi, fallback),
**           INI_SCALE, INI_WORD(..., keeps, words...), INI_TEXT, INI_ASPECT or
**           NO_INI; the first number is the line's place in the file
**   flags   PREVIEW (before/after picture), MUSIC (the music thread reads it)
**   places  where its rows are: IN_LAUNCHER(tab, order), IN_MENU(tab, order)
**   label   the row's name; hint the launcher's line under the rows (or
**           nullptr); card the pause menu card's text (or nullptr)
*/
OPTION(OPT_WIDESCREEN, SWITCH(widescreen), INI_BOOL(30, widescreen), 0,
       PLACES(IN_LAUNCHER(0, 0), IN_MENU(1, 0)), "Widescreen",
       "Shows more of the world at the sides, streamed by the game's own map code.",
       "Shows more of the world at the sides, streamed by the game's own map code. Off is the original 4:3 picture.")
OPTION(OPT_ASPECT, OWN, INI_ASPECT(40), 0, PLACES(IN_LAUNCHER(0, 10), IN_MENU(1, 10)), "Aspect ratio",
       "The shape of the widescreen picture.", "The shape of the widescreen picture.")
OPTION(OPT_FULLSCREEN, TOGGLE(fullscreen), INI_BOOL(50, fullscreen), 0, PLACES(), nullptr, nullptr, nullptr)
OPTION(OPT_INTEGER_SCALE, SWITCH(integer_scale), INI_BOOL(60, integer_scale), 0,
       PLACES(IN_LAUNCHER(0, 20), IN_MENU(1, 20)), "Integer scaling",
       "Whole-number scaling only: every pixel the same size.",
       "Scales by whole numbers only, so every game pixel is the same size (black borders around the picture).")
OPTION(OPT_WINDOW_SCALE, OWN, INI_INT(120, window_scale, 1, 10, 4), 0, PLACES(), nullptr, nullptr, nullptr)
OPTION(OPT_NO_SPRITE_LIMIT, SWITCH(no_sprite_limit), INI_BOOL(70, no_sprite_limit), 0,
       PLACES(IN_LAUNCHER(2, 30), IN_MENU(1, 80)), "Sprite flicker fix",
       "Lifts the hardware's sprites-per-line limit, so nothing flickers.",
       "Lifts the hardware's limit of sprites on one line, so crowded scenes no longer flicker.")
OPTION(OPT_REWIND, SWITCH(rewind), INI_BOOL(130, rewind), 0, PLACES(IN_MENU(0, 50)), "Rewind", nullptr,
       "Hold the rewind key to step back in time.")
OPTION(OPT_REWIND_MB, OWN, INI_INT(140, rewind_mb, 8, 2048, 64), 0, PLACES(), nullptr, nullptr, nullptr)
OPTION(OPT_SHOW_LAUNCHER, SWITCH(show_launcher), INI_BOOL(160, show_launcher), 0, PLACES(IN_LAUNCHER(5, 50)),
       "Show launcher at startup",
       "Off starts the game directly (show_launcher=1 in settings.ini brings it back).", nullptr)
OPTION(OPT_CHEAT_HEALTH, SWITCH(cheat_health), INI_BOOL(430, cheat_health), 0,
       PLACES(IN_LAUNCHER(4, 0), IN_MENU(3, 0)), "Infinite health", "Ilo takes no damage; his health stays full.",
       "Ilo takes no damage and his health stays full, whatever hits him.")
OPTION(OPT_CHEAT_SPIRIT, SWITCH(cheat_spirit), INI_BOOL(440, cheat_spirit), 0,
       PLACES(IN_LAUNCHER(4, 10), IN_MENU(3, 10)), "Infinite spirit", "Spirit power stays full.",
       "Spirit power stays full, so the spirits can be called and kept as long as you like.")
OPTION(OPT_CHEAT_WEAPONS, SWITCH(cheat_weapons), INI_BOOL(450, cheat_weapons), 0,
       PLACES(IN_LAUNCHER(4, 20), IN_MENU(3, 20)), "Unbreakable weapons",
       "Weapons keep their uses however often they strike.",
       "Weapons never wear out: a weapon keeps its uses however often it strikes.")
OPTION(OPT_CHEAT_ATTACK, CHOICE(cheat_attack, "Normal", "Double", "Quadruple", "One-hit kill"),
       INI_INT(460, cheat_attack, 0, 3, 0), 0, PLACES(IN_LAUNCHER(4, 30), IN_MENU(3, 30)), "Attack power",
       "Double or quadruple damage, or every enemy falls to one hit.",
       "Enemies take double or four times the damage from every hit, or fall to a single one. Bosses too.")
OPTION(OPT_CHEAT_SPEED, CHOICE(cheat_speed, "Normal", "Fast", "Very fast"), INI_INT(470, cheat_speed, 0, 2, 0), 0,
       PLACES(IN_LAUNCHER(4, 40), IN_MENU(3, 40)), "Move speed",
       "Ilo moves 1.5x or 2x as fast; walls still stop him.",
       "Ilo walks and runs one and a half or two times as fast. Walls still stop him. If a scripted scene stalls, "
       "set it back to Normal.")
OPTION(OPT_INTERNAL_SCALE, OWN, INI_SCALE(80, internal_scale, 1, 6, 1), PREVIEW,
       PLACES(IN_LAUNCHER(0, 60), IN_MENU(1, 30)), "Internal resolution",
       "Redraws each layer at a higher resolution; 6x (4K) needs a fast CPU.",
       "Draws each layer at a higher resolution, rounding the edges of the pixel art. Native is the original look; "
       "6x (2544 x 1344) is for 1440p and 4K screens and needs a fast CPU.")
OPTION(OPT_SMOOTH_MOTION, SWITCH(smooth_motion), INI_BOOL(90, smooth_motion), 0,
       PLACES(IN_LAUNCHER(2, 20), IN_MENU(1, 70)), "Smooth motion",
       "Moves everything smoothly between the game's 30 Hz updates.",
       "The game moves things 30 times a second; this draws each sprite between its moves, so motion is fluid on "
       "fast screens.")
OPTION(OPT_REWIND_SIZE, OWN, NO_INI, 0, PLACES(IN_LAUNCHER(2, 50)), "Rewind",
       "Hold the rewind key to step back in time.", nullptr)
OPTION(OPT_FILTER, CHOICE(filter, "Off", "Scanlines", "CRT", "LCD"),
       INI_WORD(100, filter, true, "off", "scanlines", "crt", "lcd"), 0, PLACES(IN_LAUNCHER(0, 40), IN_MENU(1, 50)),
       "Filter", "Scanlines, a curved CRT tube or an LCD grid over the picture.",
       "Scanlines, a curved CRT tube or an LCD grid laid over the picture, like the screens of the time.")
OPTION(OPT_DISPLAY, OWN, NO_INI, 0, PLACES(IN_LAUNCHER(0, 30)), "Window",
       "Fullscreen, or a window of this many times the game's size.", nullptr)
OPTION(OPT_OVERCLOCK, OWN, INI_INT(110, overclock, 100, 400, 100), 0,
       PLACES(IN_LAUNCHER(2, 40), IN_MENU(1, 90), IN_MENU(5, 50)), "Slowdown fix",
       "A faster 68000, so busy scenes no longer slow down.",
       "Gives the console's processor more time each frame, so busy scenes no longer slow down. Music and speed "
       "stay the same.")
OPTION(OPT_VOLUME, OWN, INI_INT(180, volume, 0, 100, 100), MUSIC, PLACES(IN_LAUNCHER(3, 30), IN_MENU(4, 10)),
       "Volume", nullptr, "The game's volume.")
OPTION(OPT_LAUNCHER_MUSIC, SWITCH(launcher_music), INI_BOOL(170, launcher_music), MUSIC,
       PLACES(IN_LAUNCHER(3, 0)), "Launcher music", nullptr, nullptr)
OPTION(OPT_OST_MODE, CHOICE(ost_mode, "Play all", "Repeat track", "Shuffle"), INI_INT(190, ost_mode, 0, 2, 0),
       MUSIC, PLACES(IN_LAUNCHER(3, 20)), "Player", nullptr, nullptr)
OPTION(OPT_SHARPEN, CHOICE(sharpen, "Off", "Light", "Medium", "Strong"), INI_INT(200, sharpen, 0, 3, 0), PREVIEW,
       PLACES(IN_LAUNCHER(0, 50), IN_MENU(1, 60)), "Sharpening",
       "Crisper edges after scaling, without halos (contrast-adaptive).",
       "Crisper edges after scaling, without halos: soft edges are sharpened, hard pixel edges are left alone.")
OPTION(OPT_SCALER, MIDDLE(scaler, "Edge", "Smooth (xBR)", "Sharp"),
       INI_WORD(210, scaler, false, "edge", "smooth", "sharp"), PREVIEW, PLACES(IN_LAUNCHER(0, 70), IN_MENU(1, 40)),
       "Scaler", "Edge rounds corners; Smooth follows curves (xBR); Sharp keeps pixels square.",
       "How the layers are scaled for the internal resolution: Edge rounds corners, Smooth (xBR) follows curves and "
       "slopes, Sharp keeps every pixel square, exactly as drawn. Edge and Smooth leave dither patterns crisp.")
OPTION(OPT_LIGHTING, MIDDLE(lighting, "Off", "Soft", "Bright"), INI_INT(220, lighting, 0, 2, 0), PREVIEW,
       PLACES(IN_LAUNCHER(1, 0), IN_MENU(2, 0)), "Lighting",
       "Fire, magic and bright light glow into their surroundings.",
       "Fire, magic, gems and bright metal glow softly into their surroundings. Daylight scenes are left as they "
       "are.")
OPTION(OPT_AUDIO, MIDDLE(audio, "Original", "Clean", "Rich"), INI_INT(410, audio, 0, 2, 0), MUSIC,
       PLACES(IN_LAUNCHER(3, 40), IN_MENU(4, 20)), "Audio", nullptr,
       "Original is the console's sound as emulated. Clean removes aliasing, the hum and clipping; Rich adds wider "
       "stereo and a light room.")
OPTION(OPT_ELEMENTS, SWITCH(elements), INI_BOOL(270, elements), 0, PLACES(IN_LAUNCHER(1, 50), IN_MENU(2, 50)),
       "Spirit effects", "The spirits and their magic give off embers, drops, wisps or leaves.",
       "The spirits and their magic give off particles by element: embers from fire, drops from water, wisps from "
       "shadow, leaves from plants. Ilo, the people of Ardun, enemies, items and the HUD give none.")
OPTION(OPT_FOOTSTEPS, SWITCH(footsteps), INI_BOOL(280, footsteps), 0, PLACES(IN_LAUNCHER(1, 70), IN_MENU(2, 70)),
       "Footsteps", "Ilo kicks up dust, grass or splashes as he walks.",
       "Ilo kicks up what is under his feet as he walks: puffs of dust on sand and stone, bits of grass, splashes "
       "and rings in water.")
OPTION(OPT_WATER, SWITCH(water), INI_BOOL(290, water), PREVIEW, PLACES(IN_LAUNCHER(1, 60), IN_MENU(2, 60)), "Water",
       "Water swells, foams at the shore, glints and reflects what stands above it.",
       "The sea, rivers and pools roll with slow swells, foam where they meet the shore and anyone standing in "
       "them, glint along the crests and reflect the people and things above them.")
OPTION(OPT_TEXTURE_PACK, OWN, INI_TEXT(390, texture_pack), PREVIEW, PLACES(IN_LAUNCHER(0, 80), IN_MENU(4, 70)),
       "Texture pack", "High-resolution tile replacements from a folder in texture_packs.",
       "High-resolution replacements for the game's tiles, from a folder in texture_packs next to the game. None is "
       "the original art.")
OPTION(OPT_DUMP_TILES, SWITCH(dump_tiles), INI_BOOL(400, dump_tiles), 0, PLACES(IN_MENU(4, 80)), "Dump tiles",
       nullptr,
       "Writes every tile shown on screen once to texture_packs/dump, named by its key: the starting point for "
       "making a pack.")
OPTION(OPT_COMBAT_INFO, MIDDLE(combat_info, "Off", "Damage numbers", "Numbers and health bars"),
       INI_INT(300, combat_info, 0, 2, 0), 0, PLACES(IN_LAUNCHER(1, 80), IN_MENU(2, 80)), "Combat info",
       "Damage numbers rise from enemies; health bars show what they have left.",
       "The damage of every hit rises from the enemy as a number, gold for a one-hit kill; with health bars, a bar "
       "over an enemy shows what it has left for a few seconds after each hit.")
OPTION(OPT_RUMBLE, MIDDLE(rumble, "Off", "Light", "Strong"), INI_INT(310, rumble, 0, 2, 0), 0,
       PLACES(IN_LAUNCHER(2, 80), IN_MENU(4, 50)), "Rumble",
       "The controller rumbles on hits, kills, when Ilo is hit and on summons.",
       "The controller rumbles when Ilo lands a hit, harder for a kill and when he is hit, and softly when a spirit "
       "is called.")
OPTION(OPT_FAST_SPEED, OWN, INI_INT(320, fast_speed, 0, 2, 0), 0, PLACES(IN_MENU(0, 60)), "Fast-forward", nullptr,
       "How fast the game runs while the fast-forward key is held (Tab, or RB on a controller; change it in "
       "Controls).")
OPTION(OPT_PLAY_TIMER, SWITCH(play_timer), INI_BOOL(330, play_timer), 0, PLACES(IN_MENU(4, 60)), "Play timer",
       nullptr,
       "This session's play time in the top corner of the picture, for speedruns and keeping track. The total is "
       "under Stats.")
OPTION(OPT_RANDOMIZER, OWN, INI_INT(480, randomizer, 0, 2, 0), 0, PLACES(IN_LAUNCHER(4, 50), IN_MENU(3, 50)),
       "Randomizer", "Chests and drops give other items; keys and upgrades stay put.",
       "Chests, pots, enemies and the items lying about give other restoratives (and, with weapons, other weapons) "
       "than they used to. Each spot keeps its prize for the seed; turning it on picks a new seed. Keys, upgrades, "
       "spirit stones and the Bomb never change, so the game can always be finished.")
OPTION(OPT_HDR_LOOK, MIDDLE(hdr_look, "Off", "On", "Strong"), INI_INT(230, hdr_look, 0, 2, 0), PREVIEW,
       PLACES(IN_LAUNCHER(1, 20), IN_MENU(2, 20)), "HDR look", "Deeper shadows, brighter highlights, richer colour.",
       "A high-dynamic-range grade for any screen: deeper shadows, brighter highlights and richer colour, so fire, "
       "magic and gems stand out. Strong goes further.")
OPTION(OPT_PERF_STATS, SWITCH(perf_stats), INI_BOOL(340, perf_stats), 0, PLACES(IN_LAUNCHER(5, 0), IN_MENU(5, 0)),
       "Performance stats", "Pictures a second and each step's time, in the top-left corner.",
       "Shows in the top-left corner how many pictures a second reach the screen, the internal resolution, and how "
       "long each picture takes: putting the layers together, the effects (on the CPU or the graphics card) and "
       "sending it to the graphics card.")
OPTION(OPT_AUTO_QUALITY, SWITCH(auto_quality), INI_BOOL(350, auto_quality), 0,
       PLACES(IN_LAUNCHER(5, 10), IN_MENU(5, 10)), "Auto quality",
       "Lowers the internal resolution while pictures fall behind the display.",
       "When pictures cannot keep up with your display, the internal resolution steps down (6x, 4x, 3x, 2x) until "
       "they do, and back up when there is room again. It never goes above the Internal resolution you picked.")
OPTION(OPT_MERGED_PASS, SWITCH(merged_pass), INI_BOOL(360, merged_pass), 0,
       PLACES(IN_LAUNCHER(5, 30), IN_MENU(5, 30)), "Merged finishing pass",
       "The CPU's effects in one pass over the picture.",
       "On the CPU, lighting, the HDR look and sharpening in one pass over each band of the picture instead of a "
       "pass each over the whole picture. It saves a trip through memory but works a little more per band: try it "
       "on a PC with slow memory. Particles, damage numbers and the timer are then drawn after sharpening.")
OPTION(OPT_AVX2, SWITCH_OWN(avx2), INI_BOOL(370, avx2), 0, PLACES(IN_LAUNCHER(5, 40), IN_MENU(5, 40)),
       "AVX2 pixel loops", "Eight pixels at a time, on CPUs that have AVX2.",
       "The CPU's effects loops work on eight pixels at a time with AVX2 instructions, on processors that have them "
       "(almost every PC since 2013). The result is the same.")
OPTION(OPT_GPU_EFFECTS, SWITCH_OWN(gpu_effects), INI_BOOL(380, gpu_effects), 0,
       PLACES(IN_LAUNCHER(5, 20), IN_MENU(5, 20)), "GPU effects",
       "Lighting, HDR and sharpening on the graphics card (OpenGL).",
       "Lighting, the HDR look and sharpening on the graphics card instead of the CPU, in one pass. It uses "
       "OpenGL, picked as the window opens, so turning it on or off takes effect the next time the game starts; "
       "without it the CPU does them as before.")
/* The menu card's language text depends on the ROMs found: see menu_card.cpp. */
OPTION(OPT_LANGUAGE, OWN, INI_TEXT(10, language), 0, PLACES(IN_LAUNCHER(2, 10), IN_MENU(4, 0)), "Language",
       "The version of the game played: each country's cartridge has its own language.", nullptr)
OPTION(OPT_COLOR_TONE, CHOICE(color_tone, "Original", "Warm", "Cool", "Vivid"),
       INI_WORD(250, color_tone, true, "original", "warm", "cool", "vivid"), PREVIEW,
       PLACES(IN_LAUNCHER(1, 30), IN_MENU(2, 30)), "Colour tone",
       "Warm sunlit gold, cool moonlit blue, or vivid colour.",
       "The colours' tone: Warm is a sunlit gold, Cool a moonlit blue, Vivid richer colour everywhere. It changes "
       "the console's own colours, so every effect follows.")
OPTION(OPT_COLOR_BLIND,
       CHOICE(color_blind, "Off", "Red-blind (protanopia)", "Green-blind (deuteranopia)", "Blue-blind (tritanopia)"),
       INI_WORD(260, color_blind, true, "off", "protanopia", "deuteranopia", "tritanopia"), PREVIEW,
       PLACES(IN_LAUNCHER(1, 40), IN_MENU(2, 40)), "Colour-blind help",
       "Moves apart colours a red-, green- or blue-blind eye sees as one.",
       "For red-, green- or blue-blind players: colours that eye would see as the same are moved apart, so enemies, "
       "items, gems and magic stand out from what is around them.")
OPTION(OPT_DYNAMIC_LIGHT, MIDDLE(dynamic_light, "Off", "Soft", "Strong"), INI_INT(240, dynamic_light, 0, 2, 0),
       PREVIEW, PLACES(IN_LAUNCHER(1, 10), IN_MENU(2, 10)), "Dynamic light",
       "Fire, magic and the spirits light up what is around them; dark places dim.",
       "Fire, magic and the spirits light up the ground and walls around them, and dark places such as caves and "
       "dungeons dim a little so their light shows. Daylight scenes are only lit, never darkened. Strong goes "
       "further.")
