/*
** GPU effects on OpenGL 2.0 with framebuffer objects; see gpu_fx.h.
** Entry points come from SDL_GL_GetProcAddress. A pass uploads the picture
** and the bloom grid, grades into a middle texture (or straight into the
** target without sharpening) and sharpens from it into the target. The
** quad keeps the picture's row order in the target: texture row 0 lands in
** the framebuffer's row 0, which SDL shows as the top. The sharpening
** measures the luma spread on the bytes' integer lumas, as the CPU pass
** does, so both paths sharpen the same pixels.
*/
#include "gpu_fx.h"

#include "glow.h"
#include "hd_post.h"
#include "main_thread.h"
#include "sharpen.h"
#include "sv_assert.h"
#include "sv_util.h"

#include <SDL_opengl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Finishes a picture on the graphics card by drawing through OpenGL behind SDL's back, inside the
// renderer's own context. gpu_fx_init must have succeeded for a renderer before gpu_fx_finish will
// serve it, and both assert that they run on the main thread. The object names and texture sizes
// live in the static gl struct, while the SDL target texture and the glow buffer are kept beside
// it and reused from pass to pass. Since SDL caches GL state, each stretch of direct GL work
// starts with a render flush and save_state and ends with restore_state.
double gpu_fx_upload_ms, gpu_fx_card_ms;
// inits adds up over the run, while the other fields are rewritten by each gpu_fx_finish call.
// They are cleared before its checks, so a call that returns null leaves passes at 0.
gpu_fx_report gpu_fx_last;

#ifndef GL_TIME_ELAPSED
#define GL_TIME_ELAPSED 0x88BF
#endif

/* One "GPU effects:" line a run: a renderer tried after a failed one does
** not repeat the news. */
static bool gpu_fx_said;

/* ---- entry points ---- */

#define GL_FUNCS(X)                                                                                     \
    X(GLuint, CreateShader, (GLenum))                                                                   \
    X(void, ShaderSource, (GLuint, GLsizei, const GLchar *const *, const GLint *))                      \
    X(void, CompileShader, (GLuint))                                                                    \
    X(void, GetShaderiv, (GLuint, GLenum, GLint *))                                                     \
    X(void, GetShaderInfoLog, (GLuint, GLsizei, GLsizei *, GLchar *))                                   \
    X(GLuint, CreateProgram, (void))                                                                    \
    X(void, AttachShader, (GLuint, GLuint))                                                             \
    X(void, LinkProgram, (GLuint))                                                                      \
    X(void, GetProgramiv, (GLuint, GLenum, GLint *))                                                    \
    X(void, UseProgram, (GLuint))                                                                       \
    X(GLint, GetUniformLocation, (GLuint, const GLchar *))                                              \
    X(void, Uniform1i, (GLint, GLint))                                                                  \
    X(void, Uniform1f, (GLint, GLfloat))                                                                \
    X(void, Uniform2f, (GLint, GLfloat, GLfloat))                                                       \
    X(void, ActiveTexture, (GLenum))                                                                    \
    X(void, GenTextures, (GLsizei, GLuint *))                                                           \
    X(void, BindTexture, (GLenum, GLuint))                                                              \
    X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void *))  \
    X(void, TexSubImage2D, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void *)) \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                                     \
    X(void, PixelStorei, (GLenum, GLint))                                                               \
    X(void, GetIntegerv, (GLenum, GLint *))                                                             \
    X(GLboolean, IsEnabled, (GLenum))                                                                   \
    X(void, Enable, (GLenum))                                                                           \
    X(void, Disable, (GLenum))                                                                          \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                                 \
    X(void, Begin, (GLenum))                                                                            \
    X(void, End, (void))                                                                                \
    X(void, Vertex2f, (GLfloat, GLfloat))                                                               \
    X(void, TexCoord2f, (GLfloat, GLfloat))                                                             \
    X(void, GenFramebuffers, (GLsizei, GLuint *))                                                       \
    X(void, BindFramebuffer, (GLenum, GLuint))                                                          \
    X(void, FramebufferTexture2D, (GLenum, GLenum, GLenum, GLuint, GLint))                              \
    X(GLenum, CheckFramebufferStatus, (GLenum))

// Kept apart from GL_FUNCS because timing is optional: a driver without these entry points still
// gets the effects, only gpu_fx_card_ms is never updated.
#define GL_TIMER_FUNCS(X)                                                                               \
    X(void, GenQueries, (GLsizei, GLuint *))                                                            \
    X(void, BeginQuery, (GLenum, GLuint))                                                               \
    X(void, EndQuery, (GLenum))                                                                         \
    X(void, GetQueryObjectiv, (GLuint, GLenum, GLint *))                                                \
    X(void, GetQueryObjectui64v, (GLuint, GLenum, GLuint64 *))

// Each list entry becomes a static function pointer with a gl_ prefix, so gl_Enable cannot clash
// with the glEnable that the GL header declares. The pointers are null until load_funcs has run.
#define DECLARE(ret, name, args) static ret(APIENTRY *gl_##name) args;
GL_FUNCS(DECLARE)
GL_TIMER_FUNCS(DECLARE)
#undef DECLARE

/* Looks every entry point of the list up; false when one is missing. */
static bool load_funcs(void)
{
    bool all = true;
// The assignment stands left of && all, so every pointer is looked up and stored even after an
// earlier one came back null. With all on the left, the first miss would skip the rest.
#define LOAD(ret, name, args) \
    all = (gl_##name = (ret(APIENTRY *) args)SDL_GL_GetProcAddress("gl" #name)) != nullptr && all;
    GL_FUNCS(LOAD)
#undef LOAD
    return all;
}

static bool load_timer_funcs(void)
{
    bool all = true;
#define LOAD(ret, name, args) \
    all = (gl_##name = (ret(APIENTRY *) args)SDL_GL_GetProcAddress("gl" #name)) != nullptr && all;
    GL_TIMER_FUNCS(LOAD)
#undef LOAD
    return all;
}

/* ---- programs ---- */

static const char *vertex_source =
    "#version 110\n"
    "varying vec2 uv;\n"
    "void main() { uv = gl_MultiTexCoord0.xy; gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0); }\n";

// Same grade as the CPU path, but computed in floats for each pixel instead of read from 256-entry
// curves. The clamp before pow matters because pow is undefined for a negative base. Vibrance
// pushes channels away from their mean, more so for dull colours: (0.8, 0.6, 0.4) has mean 0.6 and
// saturation 0.5, so with vib 0.35 the factor is 1.175 and the result (0.835, 0.6, 0.365). The
// glow is multiplied by 4 to undo the quarter scale of glow_cells, then screen blended: c 0.5 with
// l 0.6 gives 0.8.
static const char *grade_source =
    "#version 110\n"
    "uniform sampler2D pic;\n"
    "uniform sampler2D glow;\n"
    "uniform vec2 glow_scale;\n"
    "uniform float hdr_a, hdr_g, vib, light;\n"
    "varying vec2 uv;\n"
    "void main() {\n"
    "  vec3 c = texture2D(pic, uv).rgb;\n"
    "  if (hdr_a > 0.0) {\n"
    "    vec3 s = c * c * (3.0 - 2.0 * c);\n"
    "    c = pow(clamp(c + (s - c) * hdr_a, 0.0, 1.0), vec3(hdr_g));\n"
    "    float mx = max(c.r, max(c.g, c.b)), mn = min(c.r, min(c.g, c.b));\n"
    "    float avg = (c.r + c.g + c.b) / 3.0;\n"
    "    float sat = mx > 0.0 ? (mx - mn) / mx : 0.0;\n"
    "    c = clamp(avg + (c - avg) * (1.0 + vib * (1.0 - sat)), 0.0, 1.0);\n"
    "  }\n"
    "  if (light > 0.0) {\n"
    "    vec3 l = min(texture2D(glow, uv * glow_scale).rgb * 4.0, 1.0);\n"
    "    c = 1.0 - (1.0 - c) * (1.0 - l);\n"
    "  }\n"
    "  gl_FragColor = vec4(c, 1.0);\n"
    "}\n";

// Looks at a pixel and its four direct neighbours. A luma spread below 3 of 255 leaves the pixel
// alone, so flat areas and faint noise are not amplified. Otherwise the weight shrinks as the
// neighbourhood nears black or white: lumas from 100 to 200 give room 55 / 200 = 0.275 and w =
// 0.52 * peak. peak is negative here, so the neighbours are subtracted, and dividing by 1 + 4w
// keeps the overall brightness.
static const char *sharpen_source =
    "#version 110\n"
    "uniform sampler2D pic;\n"
    "uniform vec2 texel;\n"
    "uniform float peak;\n"
    "varying vec2 uv;\n"
    "float luma(vec3 c) {\n"
    "  return floor(dot(floor(c * 255.0 + 0.5), vec3(77.0, 150.0, 29.0)) / 256.0);\n"
    "}\n"
    "void main() {\n"
    "  vec3 e = texture2D(pic, uv).rgb;\n"
    "  vec3 b = texture2D(pic, uv - vec2(0.0, texel.y)).rgb;\n"
    "  vec3 h = texture2D(pic, uv + vec2(0.0, texel.y)).rgb;\n"
    "  vec3 d = texture2D(pic, uv - vec2(texel.x, 0.0)).rgb;\n"
    "  vec3 f = texture2D(pic, uv + vec2(texel.x, 0.0)).rgb;\n"
    "  float le = luma(e), lb = luma(b), lh = luma(h), ld = luma(d), lf = luma(f);\n"
    "  float mn = min(le, min(min(lb, lh), min(ld, lf)));\n"
    "  float mx = max(le, max(max(lb, lh), max(ld, lf)));\n"
    "  if (mx - mn >= 3.0) {\n"
    "    float room = min(mn, 255.0 - mx) / max(mx, 1.0);\n"
    "    float w = (room > 1.0 ? 1.0 : sqrt(room)) * peak;\n"
    "    e = clamp((e + w * (b + h + d + f)) / (1.0 + 4.0 * w), 0.0, 1.0);\n"
    "  }\n"
    "  gl_FragColor = vec4(e, 1.0);\n"
    "}\n";

/* Compiles one stage; 0 (with the message) when it does not build. */
static GLuint compile(GLenum kind, const char *source)
{
    // Needs a current GL context and loaded entry points; gpu_fx_init sees to both before it calls
    // link.
    GLuint shader = gl_CreateShader(kind);
    gl_ShaderSource(shader, 1, &source, nullptr);
    gl_CompileShader(shader);
    GLint ok = 0;
    gl_GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    // Starts as an empty string so that the message below prints cleanly even if the driver writes
    // no log.
    char log[1024] = "";
    gl_GetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "GPU effects: a shader did not build: %s\n", log);
    // A build failure counts as the one line of news, so a later renderer without OpenGL does not
    // print its own.
    gpu_fx_said = true;
    return 0;
}

/* The program of the fixed vertex stage and fragment_source; 0 on failure. */
static GLuint link(const char *fragment_source)
{
    // Both programs share this vertex stage, which passes the quad's corners through
    // untransformed; SDL's matrices therefore have no influence on a pass.
    GLuint vs = compile(GL_VERTEX_SHADER, vertex_source);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source);
    if (!fs) return 0;
    GLuint program = gl_CreateProgram();
    gl_AttachShader(program, vs);
    gl_AttachShader(program, fs);
    gl_LinkProgram(program);
    GLint ok = 0;
    gl_GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    std::fprintf(stderr, "GPU effects: a shader did not link\n");
    gpu_fx_said = true;
    return 0;
}

/* ---- the back end's objects ---- */

static struct {
    // Set as the last step of a successful gpu_fx_init. While it is 0, gpu_fx_finish returns null
    // before it touches GL.
    uint8_t ready;
    SDL_Renderer *renderer;
    GLuint grade_prog, sharpen_prog;
    // Uniform locations, g_ for the grade program and s_ for the sharpen program. They belong to
    // one linked program each and must be fetched again if it is rebuilt.
    GLint g_pic, g_glow, g_glow_scale, g_hdr_a, g_hdr_g, g_vib, g_light;
    GLint s_pic, s_texel, s_peak;
    GLuint pic_tex, glow_tex, mid_tex, mid_fbo;
    // The sizes for which each texture currently has storage. They are 0 after init, which forces
    // a full TexImage2D on first use; later passes of equal size only replace the contents.
    int pic_w, pic_h, glow_w, glow_h, mid_w, mid_h;
    // query_at is the index of the query the next pass will begin. queries_out is a flag, not a
    // count: it turns 1 once a first query has ended, so that an unused query is never asked for a
    // result.
    uint8_t timer, query_at, queries_out;
    GLuint queries[2];
} gl;

// Owned here and handed out by gpu_fx_finish, with the size and scale mode it was last given
// below.
static SDL_Texture *target;
static int target_w, target_h;
static bool target_smooth;

static uint16_t *glow_px;
// Capacity of glow_px counted in 16-bit values, four to a cell, not in bytes or cells.
static size_t glow_cap;

/* The GL state a pass touches, saved before and put back after. */
struct gl_saved {
    GLint program, active, tex0, tex1, viewport[4], row_length, framebuffer;
    GLboolean blend, scissor, cull, depth;
};

// Call it after SDL_RenderFlush, so that what is read is the state SDL has really issued. Anything
// a pass newly changes has to be added here and in restore_state.
static void save_state(gl_saved *s)
{
    gl_GetIntegerv(GL_CURRENT_PROGRAM, &s->program);
    gl_GetIntegerv(GL_ACTIVE_TEXTURE, &s->active);
    // Texture bindings belong to a unit, so units 0 and 1 must each be made active to read theirs.
    // The unit that was active is put back afterwards, which leaves the state as it was found.
    gl_ActiveTexture(GL_TEXTURE0);
    gl_GetIntegerv(GL_TEXTURE_BINDING_2D, &s->tex0);
    gl_ActiveTexture(GL_TEXTURE1);
    gl_GetIntegerv(GL_TEXTURE_BINDING_2D, &s->tex1);
    gl_ActiveTexture((GLenum)s->active);
    gl_GetIntegerv(GL_VIEWPORT, s->viewport);
    gl_GetIntegerv(GL_UNPACK_ROW_LENGTH, &s->row_length);
    gl_GetIntegerv(GL_FRAMEBUFFER_BINDING, &s->framebuffer);
    s->blend = gl_IsEnabled(GL_BLEND);
    s->scissor = gl_IsEnabled(GL_SCISSOR_TEST);
    s->cull = gl_IsEnabled(GL_CULL_FACE);
    s->depth = gl_IsEnabled(GL_DEPTH_TEST);
}

static void set_enabled(GLenum cap, GLboolean on)
{
    if (on)
        gl_Enable(cap);
    else
        gl_Disable(cap);
}

static void restore_state(const gl_saved *s)
{
    gl_UseProgram((GLuint)s->program);
    gl_ActiveTexture(GL_TEXTURE0);
    gl_BindTexture(GL_TEXTURE_2D, (GLuint)s->tex0);
    gl_ActiveTexture(GL_TEXTURE1);
    gl_BindTexture(GL_TEXTURE_2D, (GLuint)s->tex1);
    // Has to follow the two rebinds, since those switch the active unit themselves.
    gl_ActiveTexture((GLenum)s->active);
    gl_Viewport(s->viewport[0], s->viewport[1], s->viewport[2], s->viewport[3]);
    gl_PixelStorei(GL_UNPACK_ROW_LENGTH, s->row_length);
    gl_BindFramebuffer(GL_FRAMEBUFFER, (GLuint)s->framebuffer);
    set_enabled(GL_BLEND, s->blend);
    set_enabled(GL_SCISSOR_TEST, s->scissor);
    set_enabled(GL_CULL_FACE, s->cull);
    set_enabled(GL_DEPTH_TEST, s->depth);
}

// Leaves the new texture bound to the active unit and without storage. Clamping to the edge makes
// the sharpening repeat the border pixel outside the picture and keeps the linear glow filter from
// wrapping to the opposite side.
static void make_texture(GLuint *tex, GLint filter)
{
    gl_GenTextures(1, tex);
    gl_BindTexture(GL_TEXTURE_2D, *tex);
    gl_TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl_TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl_TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Cheap to repeat for the same renderer, as the first test returns at once. A different renderer
// gets a full rebuild, because programs and textures are names within one context. On false, the
// caller has to finish its pictures some other way.
bool gpu_fx_init(SDL_Renderer *renderer)
{
    SV_ASSERT(main_thread_current());
    if (gl.ready && gl.renderer == renderer) return true;
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    if (std::strcmp(info.name, "opengl")) {
        if (!gpu_fx_said)
            std::fprintf(stderr, "GPU effects: the %s renderer has no OpenGL; the pictures are finished on the CPU\n",
                         info.name);
        gpu_fx_said = true;
        return false;
    }
    // Forgets the names of the previous renderer, which mean nothing in the new one's context, and
    // clears ready, so a failure further down leaves the effects off.
    gl = {};
    if (!load_funcs()) {
        std::fprintf(stderr, "GPU effects: OpenGL 2.0 with framebuffer objects is not available\n");
        gpu_fx_said = true;
        return false;
    }
    // SDL batches its drawing; the flush sends out what is queued before the GL state is read and
    // changed.
    SDL_RenderFlush(renderer);
    gl_saved saved;
    save_state(&saved);
    gl.grade_prog = link(grade_source);
    // The second program is only tried when the first one built, so one broken driver prints one
    // message.
    if (gl.grade_prog) gl.sharpen_prog = link(sharpen_source);
    if (!gl.grade_prog || !gl.sharpen_prog) {
        restore_state(&saved);
        return false;
    }
    gl.g_pic = gl_GetUniformLocation(gl.grade_prog, "pic");
    gl.g_glow = gl_GetUniformLocation(gl.grade_prog, "glow");
    gl.g_glow_scale = gl_GetUniformLocation(gl.grade_prog, "glow_scale");
    gl.g_hdr_a = gl_GetUniformLocation(gl.grade_prog, "hdr_a");
    gl.g_hdr_g = gl_GetUniformLocation(gl.grade_prog, "hdr_g");
    gl.g_vib = gl_GetUniformLocation(gl.grade_prog, "vib");
    gl.g_light = gl_GetUniformLocation(gl.grade_prog, "light");
    gl.s_pic = gl_GetUniformLocation(gl.sharpen_prog, "pic");
    gl.s_texel = gl_GetUniformLocation(gl.sharpen_prog, "texel");
    gl.s_peak = gl_GetUniformLocation(gl.sharpen_prog, "peak");
    gl_ActiveTexture(GL_TEXTURE0);
    // The picture and the middle texture are read texel for texel, hence nearest. The glow grid is
    // far coarser than the picture, and its linear filter does the blending between cells that the
    // CPU path does with its column tables.
    make_texture(&gl.pic_tex, GL_NEAREST);
    make_texture(&gl.glow_tex, GL_LINEAR);
    make_texture(&gl.mid_tex, GL_NEAREST);
    gl_GenFramebuffers(1, &gl.mid_fbo);
    if (load_timer_funcs()) {
        gl.timer = 1;
        gl_GenQueries(2, gl.queries);
    }
    restore_state(&saved);
    gl.ready = 1;
    gl.renderer = renderer;
    // An SDL texture belongs to the renderer that created it, so the next make_target must create
    // one for this renderer.
    target = nullptr;
    target_w = target_h = 0;
    gpu_fx_last.inits++;
    return true;
}

/* The picture-sized target; its scale mode follows smooth in place. */
static bool make_target(SDL_Renderer *renderer, int w, int h, bool smooth)
{
    if (!target || target_w != w || target_h != h) {
        if (target) SDL_DestroyTexture(target);
        target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!target) {
            target_w = target_h = 0;
            return false;
        }
        target_w = w, target_h = h;
        // Records the opposite of what is wanted, so the test below always sets the scale mode on
        // a new texture.
        target_smooth = !smooth;
    }
    if (target_smooth != smooth) {
        SDL_SetTextureScaleMode(target, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        target_smooth = smooth;
    }
    return true;
}

/* The bloom grid as 16-bit RGBA cells; false when there is none. */
static bool glow_cells(const uint32_t *pixels, int w, int h, int stride, const look_params *look, int *gw,
                       int *gh, int *cell)
{
    const float *grid;
    float strength;
    // With lighting off or no grid to be had this returns false, and the pass then runs without
    // glow. Otherwise the grid may be rebuilt here from the pixels.
    if (!hd_glow(pixels, w, h, stride, look, &grid, gw, gh, cell, &strength)) return false;
    size_t n = (size_t)*gw * (size_t)*gh;
    if (n * 4 > glow_cap) {
        uint16_t *grown = (uint16_t *)std::realloc(glow_px, n * 4 * sizeof *glow_px);
        // A failed realloc leaves the old buffer and glow_cap valid, so only this picture loses
        // its glow.
        if (!grown) return false;
        glow_px = grown;
        glow_cap = n * 4;
    }
    for (size_t i = 0; i < n; i++) {
        for (int c = 0; c < 3; c++) {
            // Strength is applied here rather than in the shader. The quarter scale lets the
            // 16-bit range 0..1 hold glow up to 4: a cell of 0.8 at strength 0.75 becomes 0.15 and
            // is stored as 9830, which the shader turns back into about 0.6. Larger values stop at
            // 65535.
            float x = grid[i * 3 + c] * strength * 0.25f;
            glow_px[i * 4 + c] = x <= 0 ? 0 : x >= 1 ? 65535 : (uint16_t)(int)(x * 65535 + 0.5f);
        }
        glow_px[i * 4 + 3] = 65535;
    }
    return true;
}

// Relies on the caller for the program, textures, viewport and framebuffer. The corners span the
// whole viewport, so every pixel of the picture is drawn once.
static void draw_quad(void)
{
    gl_Begin(GL_QUADS);
    gl_TexCoord2f(0, 0), gl_Vertex2f(-1, -1);
    gl_TexCoord2f(1, 0), gl_Vertex2f(1, -1);
    gl_TexCoord2f(1, 1), gl_Vertex2f(1, 1);
    gl_TexCoord2f(0, 1), gl_Vertex2f(-1, 1);
    gl_End();
}

// The picture is only read; the result is a texture that stays owned by this code. The caller must
// not destroy it, and the next call overwrites it or, for another size, replaces it. Null means
// nothing was finished. stride counts pixels, not bytes.
SDL_Texture *gpu_fx_finish(SDL_Renderer *renderer, uint32_t *pixels, int width, int height, int stride,
                           const look_params *look, bool smooth)
{
    SV_ASSERT(main_thread_current());
    gpu_fx_last.passes = 0;
    gpu_fx_last.glow = 0;
    gpu_fx_last.mid_w = gpu_fx_last.mid_h = 0;
    if (width <= 0 || height <= 0 || stride < width || !pixels || !gl.ready || renderer != gl.renderer)
        return nullptr;
    if (!make_target(renderer, width, height, smooth)) return nullptr;
    int gw = 0, gh = 0, cell = 1;
    // Done before the render target is switched, so the grid work needs no GL state and a missing
    // glow needs no clean-up.
    bool glow = glow_cells(pixels, width, height, stride, look, &gw, &gh, &cell);
    if (SDL_SetRenderTarget(renderer, target) != 0) return nullptr;
    // Together with the switch above this gets the target's framebuffer bound for real before
    // save_state reads it. The final draw depends on that, since saved.framebuffer is used below
    // as the way back to the target.
    SDL_RenderFlush(renderer);
    gl_saved saved;
    save_state(&saved);

    if (gl.timer && gl.queries_out) {
        // The query ended by the previous pass: pass 1 fills query 0, and pass 2 reads query 0
        // while it times itself with query 1. Asking for availability first avoids stalling until
        // the card is done; a result that is not ready is dropped and gpu_fx_card_ms keeps its
        // older value.
        GLuint q = gl.queries[gl.query_at ^ 1];
        GLint available = 0;
        gl_GetQueryObjectiv(q, GL_QUERY_RESULT_AVAILABLE, &available);
        if (available) {
            GLuint64 ns = 0;
            gl_GetQueryObjectui64v(q, GL_QUERY_RESULT, &ns);
            gpu_fx_card_ms = (double)ns / 1e6;
        }
    }

    double t0 = sv_ms_now();
    gl_ActiveTexture(GL_TEXTURE0);
    gl_BindTexture(GL_TEXTURE_2D, gl.pic_tex);
    // Tells GL that source rows lie stride pixels apart, so a picture with padded rows uploads
    // without a copy.
    gl_PixelStorei(GL_UNPACK_ROW_LENGTH, stride);
    if (gl.pic_w == width && gl.pic_h == height) {
        gl_TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    } else {
        gl_TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
        gl.pic_w = width, gl.pic_h = height;
    }
    // Back to tightly packed rows, as the glow cells have no padding; with the picture's stride GL
    // would read past the end of glow_px.
    gl_PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl_ActiveTexture(GL_TEXTURE1);
    gl_BindTexture(GL_TEXTURE_2D, gl.glow_tex);
    if (glow) {
        if (gl.glow_w == gw && gl.glow_h == gh) {
            gl_TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, gw, gh, GL_RGBA, GL_UNSIGNED_SHORT, glow_px);
        } else {
            gl_TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16, gw, gh, 0, GL_RGBA, GL_UNSIGNED_SHORT, glow_px);
            gl.glow_w = gw, gl.glow_h = gh;
        }
    }
    // Time the upload calls took on the CPU; the driver may still be copying to the card
    // afterwards.
    gpu_fx_upload_ms = sv_ms_now() - t0;

    // Whatever SDL left enabled could blend, clip or discard the quad, so these are off for both
    // draws.
    gl_Disable(GL_BLEND);
    gl_Disable(GL_SCISSOR_TEST);
    gl_Disable(GL_CULL_FACE);
    gl_Disable(GL_DEPTH_TEST);
    gl_Viewport(0, 0, width, height);
    if (gl.timer) gl_BeginQuery(GL_TIME_ELAPSED, gl.queries[gl.query_at]);

    float peak = hd_sharpen_peak(look->sharpen);
    bool sharpen = false;
    // Only a negative peak asks for sharpening; otherwise the grade draws straight into the
    // target.
    if (peak < 0) {
        gl_ActiveTexture(GL_TEXTURE0);
        gl_BindTexture(GL_TEXTURE_2D, gl.mid_tex);
        if (gl.mid_w != width || gl.mid_h != height) {
            gl_TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                          nullptr);
            gl.mid_w = width, gl.mid_h = height;
        }
        gl_BindFramebuffer(GL_FRAMEBUFFER, gl.mid_fbo);
        gl_FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl.mid_tex, 0);
        sharpen = gl_CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // If the card cannot render to the middle texture, the picture is still graded straight
        // into the target, only unsharpened, and passes reports 1.
        if (!sharpen) gl_BindFramebuffer(GL_FRAMEBUFFER, (GLuint)saved.framebuffer);
    }

    int hdr = look->hdr_look;
    gl_ActiveTexture(GL_TEXTURE0);
    // Also takes the middle texture off unit 0, where it was bound above. Sampling a texture while
    // drawing into it gives undefined results.
    gl_BindTexture(GL_TEXTURE_2D, gl.pic_tex);
    gl_UseProgram(gl.grade_prog);
    gl_Uniform1i(gl.g_pic, 0);
    gl_Uniform1i(gl.g_glow, 1);
    // The grid's last column and row may reach beyond the picture, so uv is scaled to the part it
    // covers. At width 1000 a cell is 6 pixels and gw is 167, spanning 1002 pixels, which gives
    // 1000 / 1002; unscaled, the glow would drift off its source towards the right and bottom.
    if (glow)
        gl_Uniform2f(gl.g_glow_scale, (float)width / (float)(cell * gw), (float)height / (float)(cell * gh));
    else
        gl_Uniform2f(gl.g_glow_scale, 0, 0);
    // The numbers match the tables of hdr_tables and VIBRANCE for levels 1 and 2 and must change
    // with them. At level 0 hdr_a is 0 and the shader skips the whole grade, so the other two
    // values do not matter.
    gl_Uniform1f(gl.g_hdr_a, hdr <= 0 ? 0.0f : hdr == 1 ? 0.35f : 0.55f);
    gl_Uniform1f(gl.g_hdr_g, hdr < 2 ? 1.04f : 1.08f);
    gl_Uniform1f(gl.g_vib, hdr < 2 ? 0.35f : 0.55f);
    // Zero makes the shader ignore the glow texture, which may still hold an earlier picture's
    // grid or have no storage yet.
    gl_Uniform1f(gl.g_light, glow ? 1.0f : 0.0f);
    draw_quad();

    if (sharpen) {
        gl_BindFramebuffer(GL_FRAMEBUFFER, (GLuint)saved.framebuffer);
        // Unit 0 is still the active one, so this replaces the picture with the graded result as
        // the sharpen program's input.
        gl_BindTexture(GL_TEXTURE_2D, gl.mid_tex);
        gl_UseProgram(gl.sharpen_prog);
        gl_Uniform1i(gl.s_pic, 0);
        gl_Uniform2f(gl.s_texel, 1.0f / (float)width, 1.0f / (float)height);
        gl_Uniform1f(gl.s_peak, peak);
        draw_quad();
    }
    if (gl.timer) {
        gl_EndQuery(GL_TIME_ELAPSED);
        // Swaps the two queries, so the next pass reads this one's time and does not reuse a query
        // whose result may be pending.
        gl.query_at ^= 1;
        gl.queries_out = 1;
    }
    // Must come before SDL is used again: SDL takes its cached bindings as still in force and
    // would otherwise draw with the wrong program or texture.
    restore_state(&saved);
    SDL_SetRenderTarget(renderer, nullptr);
    gpu_fx_last.passes = sharpen ? 2 : 1;
    gpu_fx_last.glow = glow;
    if (sharpen) gpu_fx_last.mid_w = gl.mid_w, gpu_fx_last.mid_h = gl.mid_h;
    return target;
}
