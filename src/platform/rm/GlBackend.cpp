// The GL 3.3 core back end: an offscreen framebuffer on a hidden SDL window's
// context (EGL under SDL's offscreen driver, llvmpipe without a GPU). It makes
// its context current only while it works and restores the caller's after.
#include "platform/Log.h"
#include "platform/Video.h"
#include "platform/rm/GeometryPreparer.h"
#include "platform/rm/Mesh.h"
#include "platform/rm/RenderPass.h"
#include "platform/rm/Texture.h"
#include "platform/rm/WorkerPool.h"

#include <SDL.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <epoxy/gl.h>
#include <malloc.h>
#include <tuple>
#include <vector>

namespace rm {

namespace detail {
// Each entry carries a kind, a GL name and the generation of the context the name came from.
// FreePending needs that last number, because GL names mean something only within the context that
// made them.
std::vector<std::tuple<GpuKind, uint32_t, uint32_t>> TakeGpuDeletes();
}

namespace {

// The program for draws that are not prepared on the CPU. Light type numbers 3 (directional) and 2
// (spot) and the array length 8 must match what Render fills in. The light sums repeat LightAt in
// GeometryPreparer.cpp, so change both together or the same mesh will look different by path. The
// division by wp.w lets uWorld be projective, as a flattened shadow's matrix may be.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec4 uGroupColor;
uniform bool uLit;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform int uLightType[8];
uniform vec3 uLightColor[8];
uniform vec3 uLightPos[8];
uniform vec3 uLightDir[8];
uniform vec4 uLightAtt[8];
uniform vec2 uLightCone[8];
out vec4 vColor;
out vec2 vUv;
out float vDepth;
void main()
{
    vec4 wp = uWorld * vec4(aPos, 1.0);
    wp /= wp.w;
    vec4 base = uGroupColor * aColor;
    if (uLit) {
        vec3 n = normalize(mat3(uWorld) * aNormal);
        vec3 light = uAmbient;
        for (int i = 0; i < uLightCount; ++i) {
            vec3 l;
            float att = 1.0;
            if (uLightType[i] == 3) {
                l = -uLightDir[i];
            } else {
                vec3 d = uLightPos[i] - wp.xyz;
                float dist = length(d);
                if (dist > uLightAtt[i].w)
                    continue;
                l = d / max(dist, 1e-6);
                att = 1.0 / max(uLightAtt[i].x + uLightAtt[i].y * dist + uLightAtt[i].z * dist * dist, 1e-6);
                if (uLightType[i] == 2) {
                    float c = dot(-l, uLightDir[i]);
                    att *= smoothstep(uLightCone[i].y, max(uLightCone[i].x, uLightCone[i].y + 1e-4), c);
                }
            }
            light += uLightColor[i] * max(dot(n, l), 0.0) * att;
        }
        base.rgb *= min(light, vec3(1.0));
    }
    vColor = base;
    vUv = aUv;
    vec4 vp = uView * wp;
    vDepth = vp.z;
    gl_Position = uProj * vp;
}
)";

// Geometry already placed in the world and lit on the CPU: only the camera is left to apply.
// One program per texture and fog setting (TEXTURED, FOG): the rasteriser evaluates both sides
// of a branch, so a texture fetch left to a uniform would cost untextured pixels as much.
const char* const kPreparedVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
#if TEXTURED
out vec2 vUv;
#endif
#if FOG
out float vDepth;
#endif
void main()
{
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
#if TEXTURED
    vUv = aUv;
#endif
#if FOG
    vDepth = gl_Position.w;
#endif
}
)";

// Has no version line because Init puts one in front together with TEXTURED and FOG. Discarding
// alpha that would round to 0 also keeps the pixel's depth unwritten. Fog runs from start to end:
// with 1 and 1000, a depth of 500.5 gives f = 499.5 / 999 = 0.5, half fog colour and half surface.
const char* const kPreparedFragmentShader = R"(
in vec4 vColor;
#if TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#if FOG
in float vDepth;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
#endif
out vec4 outColor;
void main()
{
    vec4 c = vColor;
#if TEXTURED
    c *= texture(uTexture, vUv);
#endif
    if (c.a < 0.5 / 255.0)
        discard;
#if FOG
    float f = clamp((uFogRange.y - vDepth) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
    c.rgb = mix(uFogColor, c.rgb, f);
#endif
    outColor = c;
}
)";

// The same arithmetic as the prepared fragment shader, with uniforms choosing the branches instead
// of defines. The two must agree, since one picture can hold draws made by both programs.
const char* const kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
in float vDepth;
uniform sampler2D uTexture;
uniform bool uTextured;
uniform bool uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 outColor;
void main()
{
    vec4 c = vColor;
    if (uTextured)
        c *= texture(uTexture, vUv);
    if (c.a < 0.5 / 255.0)
        discard;
    if (uFog) {
        float f = clamp((uFogRange.y - vDepth) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
        c.rgb = mix(uFogColor, c.rgb, f);
    }
    outColor = c;
}
)";

// The vertex of the general path. SetAttributes describes this layout to GL by byte offsets 0, 12,
// 24 and 32, so a change of fields has to be made there too; the size check below catches only a
// change of total size.
struct GpuVertex {
    float pos[3];
    float normal[3];
    float uv[2];
    uint32_t color;
};
static_assert(sizeof(GpuVertex) == 36);

// Stamped on a back end by Init and on the GL names it makes for textures and meshes. A name with
// another stamp belongs to another context and is neither bound nor deleted here.
uint32_t nextGeneration = 1;

// Holds the back end's context current for a block and puts the caller's back at its end. Scopes
// may nest: an inner one finds the context already current and switches nothing.
class ContextScope {
public:
    ContextScope(SDL_Window* window, SDL_GLContext context)
    {
        previousWindow = SDL_GL_GetCurrentWindow();
        previousContext = SDL_GL_GetCurrentContext();
        if (previousContext != context)
            SDL_GL_MakeCurrent(window, context);
    }
    ~ContextScope()
    {
        // With no context current beforehand there is nothing to put back, so ours stays current
        // and the next scope need not switch. Init and the destructor therefore unbind it
        // themselves.
        if (previousContext && previousContext != SDL_GL_GetCurrentContext())
            SDL_GL_MakeCurrent(previousWindow, previousContext);
    }

private:
    SDL_Window* previousWindow;
    SDL_GLContext previousContext;
};

// Returns 0 when linking fails, after deleting the program. The shaders stay the caller's to
// delete, which it may do at once: GL keeps an attached shader until its program goes.
GLuint Link(GLuint vs, GLuint fs)
{
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        platform::DebugOutput("GlBackend::Link() - shader program does not link\n");
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Header and source reach GL as one text, header first. A version directive must come before all
// other code, so a source either starts with its own and gets an empty header, or leaves it to the
// header. Returns 0 on failure, with nothing left to delete.
GLuint Compile(GLenum type, const char* source, const char* header = "")
{
    GLuint shader = glCreateShader(type);
    const char* parts[2] = { header, source };
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        platform::DebugPrintf("GlBackend::Compile() - %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// Clear starts a frame, Render draws passes into the framebuffer and ReadBack copies the picture
// out. Within Render, runs of items go through the preparers on the CPU, are gathered per texture,
// and reach GL through two stream buffers; the few items with a projective matrix, and shadows
// without depth test, use the general program and buffers kept per mesh group.
class GlBackend : public Backend {
public:
    ~GlBackend() override;
    bool Init(int width, int height);
    bool IsNull() const override { return false; }
    void Clear(int x, int y, int width, int height) override;
    bool Render(const RenderPass& pass) override;
    bool ReadBack(uint16_t* target, int pitchBytes, int x, int y, int width, int height) override;
    void SetTextureFilter(TextureFilter f) override { filter = f; }
    void SetBlending(bool on) override { blending = on; }
    // Hands queued commands to the driver without waiting for them. The streams may still be read
    // afterwards, so drawnSinceReadBack stays as it is.
    void Flush() override
    {
        ContextScope scope(window, context);
        glFlush();
    }

private:
    // Needs the context current, so it is called from inside a ContextScope in Render and in the
    // destructor.
    void FreePending();
    void BindTexture(const Texture* texture);
    bool UploadGroup(const Mesh::Group& group);
    void DrawDecals(const RenderPass& pass, size_t first, size_t last);
    // The order the decals [first, last) are drawn in, into decalOrder: runs that share texture and
    // state where the picture cannot tell.
    void OrderDecals(const RenderPass& pass, size_t first, size_t last);
    // Decides which neighbouring decals may share one draw call. Whatever state DrawDecals sets
    // per run must be compared here, or a decal would be drawn with its neighbour's setting.
    static bool SameDecalState(const DrawItem& a, const DrawItem& b)
    {
        return a.texture == b.texture && a.depthTest == b.depthTest && a.blend == b.blend;
    }
    // Holds indices into the pass's items, counted from the start of the pass. The three arrays
    // that follow count from the first decal of the run instead, hence the additions of first in
    // OrderDecals.
    std::vector<size_t> decalOrder;
    std::vector<int> decalWaiting;
    std::vector<uint8_t> decalDone;
    struct DecalBox {
        float left, bottom, right, top; // in GL's device coordinates
    };
    std::vector<DecalBox> decalBoxes;
    // Opaque, depth-tested mesh groups are drawn together: transformed on the CPU into one
    // stream per texture and lighting, which saves the per-draw cost that dominates on llvmpipe.
    static bool Batchable(const DrawItem& item);
    // True when the matrix leaves w at 1, so that transformed points need no division. The
    // elements are stored by column, so 3, 7, 11 and 15 form the bottom row. The comparison is
    // exact: a row that is off by rounding sends the item down the general path.
    static bool Affine(const Matrix& m)
    {
        return m.m[3] == 0.0f && m.m[7] == 0.0f && m.m[11] == 0.0f && m.m[15] == 1.0f;
    }
    // Shadows of a directional light are flat copies in one colour: drawn together too.
    void FlushShadows();
    // Prepares the run of items [first, last), all meshes to batch or all shadows, split between
    // the preparers by consecutive shares so that their outputs in turn keep the items' order.
    void Prepare(const RenderPass& pass, size_t first, size_t last, bool shadows);
    // Three helpers where the cores allow: more would not pay for their hand-over.
    WorkerPool pool { std::clamp(SDL_GetCPUCount() - 1, 0, 3) };
    // Sized from the pool, so it must stay declared after it: members are initialised in the order
    // of their declaration. Prepare gives each part a preparer of its own, which is why no locking
    // is needed.
    std::vector<GeometryPreparer> preparers { static_cast<size_t>(pool.Size()) };
    PrepareView view;
    // Selects the prepared program for textured or untextured drawing under the pass's fog.
    void UsePrepared(bool textured);
    // Goes through the same record of the bound program as UsePrepared. Binding a program
    // elsewhere without updating that record would make both skip a switch they need.
    void UseGeneral();
    GLuint current = 0;
    // Points at the caller's pass and is meaningful only while Render runs; UsePrepared reads the
    // fog from it.
    const RenderPass* currentPass = nullptr;
    // Raised by each Render before anything is drawn. The first pass is therefore number 1, which
    // differs from the 0 in a fresh PreparedProgram, and its uniforms get set.
    uint32_t passNumber = 0;
    // The pass's lights, cut to the number the shader can take. The preparers' view points here,
    // so both paths light with the same set.
    std::vector<LightParams> lightStore;
    GLuint batchIndexBuffer = 0;
    // Stream buffers written front to back through a frame without waiting for the draws that
    // read them: they start over only once the frame has been read back (or finished).
    struct Stream {
        GLuint buffer = 0;
        GLenum target = 0;
        size_t capacity = 0;
        size_t offset = 0;
    };
    Stream vertexStream, indexStream;
    // Set by the draws that read the streams and reset once a read-back or a finish has waited for
    // them. While it is set, the streams must not start over from offset 0.
    bool drawnSinceReadBack = false;
    // Where viewports drew since the whole picture was last cleared (y down).
    struct Area {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool Within(int x, int y, int w, int h) const
        {
            // Coordinates are half-open: right and bottom lie one past the last pixel. An area
            // with nothing drawn fits within any rectangle.
            return right <= left || (left >= x && top >= y && right <= x + w && bottom <= y + h);
        }
        void Add(int x, int y, int w, int h)
        {
            // An empty area is replaced rather than widened. Its zeros would otherwise drag the
            // origin in: a first viewport from x = 100 to 200 would be recorded as 0 to 200, and a
            // clear of just that viewport would no longer count as covering it.
            if (right <= left) {
                *this = { x, y, x + w, y + h };
                return;
            }
            left = std::min(left, x), top = std::min(top, y);
            right = std::max(right, x + w), bottom = std::max(bottom, y + h);
        }
    } drawn;
    // Room for bytes; returns the byte offset and a pointer to write them to (unmapped by EndWrite).
    void* BeginWrite(Stream& stream, size_t bytes, size_t& offset);
    // Unmaps whatever buffer is bound to the stream's target, so no other buffer may be bound
    // there between BeginWrite and this call. GL requires it before the draw that reads the data.
    void EndWrite(Stream& stream);
    // Draws the batches, depth-tested and opaque unless asked otherwise.
    void FlushBatches(bool depthTest = true, bool blend = false);
    // Batches in drawing order: textures as they first came, each with its share of every preparer.
    std::vector<const Texture*> batchOrder;
    // Filled by walking the preparers and, within each, its batches. The index loop in
    // FlushBatches walks them in the same order to find its entries again.
    std::vector<size_t> batchBase; // per preparer and batch, where its vertices went
    GLuint batchBuffer = 0;

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Records that the SDL video subsystem was started by this object, so that the destructor
    // gives back exactly the one start it took.
    bool sdlVideo = false;
    int width = 0, height = 0;
    GLuint framebuffer = 0, colorBuffer = 0, depthBuffer = 0;
    GLuint program = 0, vao = 0;
    // Locations stay at -1 for uniforms that a variant does not have. GL ignores a set to location
    // -1, so UsePrepared can set all four without asking which variant it holds.
    struct PreparedProgram {
        GLuint name = 0;
        GLint viewProj = -1, texture = -1, fogColor = -1, fogRange = -1;
        uint32_t passNumber = 0; // the pass its uniforms were last set for
    } prepared[4]; // by textured + 2 x fog
    Matrix viewProj;
    uint32_t generation = 0;
    TextureFilter filter = TextureFilter::Nearest;
    // Consulted for mesh groups alone. Decals follow their own item's flag, and shadows blend
    // regardless.
    bool blending = true;
    std::vector<uint32_t> readPixels; // R, G, B, A bytes
    std::vector<uint8_t> rgba;
    std::vector<GpuVertex> scratch;
    std::vector<PreparedVertex> preparedScratch;
    // Filled in Init from a plain list in this order. All fields have the same type, so a field
    // moved or inserted here without the same change there would compile and send values to the
    // wrong uniforms.
    struct Locations {
        GLint world, view, proj, groupColor, lit, ambient, lightCount, lightType, lightColor, lightPos, lightDir,
            lightAtt, lightCone, texture, textured, fog, fogColor, fogRange;
    } loc {};
};

// The caller owns the result. On failure the half-made back end is deleted and null returned; the
// destructor copes with any stage Init stopped at, because it checks each handle before releasing
// it.
Backend* CreateGlBackend(int width, int height)
{
    GlBackend* backend = new GlBackend;
    if (!backend->Init(width, height)) {
        delete backend;
        return nullptr;
    }
    return backend;
}

// Builds everything in the order it depends on: video, window, context, framebuffer, programs,
// buffers. A failure returns false and leaves what exists to the destructor. The caller's context
// is current again on leaving.
bool GlBackend::Init(int w, int h)
{
    width = w;
    height = h;
    // The software driver mallocs and frees its vertex storage with every draw. With the C
    // library's default trimming each frame gave that memory back and faulted it in afresh, which
    // cost a frame full of effects about half its time; kept, it is reused.
    static const bool keepFreedMemory = [] {
        // These settings hold for the whole process, and the static initialiser applies them once
        // however many back ends are made. Blocks below 32 MiB now come from the heap instead of
        // mappings of their own, and up to 64 MiB of free memory at the heap's top is kept.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        platform::LimitSoftwareRasterThreads();
        return true;
    }();
    (void)keepFreedMemory;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        platform::DebugPrintf("GlBackend::Init() - no video: %s\n", SDL_GetError());
        return false;
    }
    sdlVideo = true;
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // The window is there just to carry a context. Its 16 by 16 size does not matter, because
    // drawing goes to a framebuffer of the requested size.
    window = SDL_CreateWindow("rm", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        platform::DebugPrintf("GlBackend::Init() - no GL window: %s\n", SDL_GetError());
        return false;
    }
    // Noted before the context is created, since SDL makes a new context current at once; read
    // afterwards, they would name our own and the caller's would be lost.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    context = SDL_GL_CreateContext(window);
    if (!context) {
        platform::DebugPrintf("GlBackend::Init() - no GL 3.3 core context: %s\n", SDL_GetError());
        return false;
    }
    bool ok = true;
    {
        ContextScope scope(window, context);
        // epoxy gives the version as ten times the major number plus the minor, so 33 stands for
        // 3.3.
        if (epoxy_gl_version() < 33) {
            platform::DebugPrintf(
                "GlBackend::Init() - GL %d.%d is too old\n", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
            ok = false;
        }
        if (ok) {
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glGenRenderbuffers(1, &colorBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
            // The alpha channel is needed although the target of ReadBack has none: it tells drawn
            // pixels from untouched ones.
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
            glGenRenderbuffers(1, &depthBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                platform::DebugOutput("GlBackend::Init() - framebuffer incomplete\n");
                ok = false;
            }
        }
        GLuint vs = ok ? Compile(GL_VERTEX_SHADER, kVertexShader) : 0;
        GLuint fs = ok ? Compile(GL_FRAGMENT_SHADER, kFragmentShader) : 0;
        // The program is stored in the member even as it is tested, so the destructor finds it if
        // a later step fails. The shaders are no longer needed once linked and are deleted either
        // way.
        ok = ok && vs && fs && (program = Link(vs, fs)) != 0;
        for (GLuint shader : { vs, fs }) {
            if (shader)
                glDeleteShader(shader);
        }
        // Bit 0 of the variant is texture and bit 1 is fog, so variant 3 has both. UsePrepared
        // computes its index the same way. The loop stops at the first variant that fails.
        for (int variant = 0; ok && variant < 4; ++variant) {
            char header[80];
            std::snprintf(header, sizeof(header), "#version 330 core\n#define TEXTURED %d\n#define FOG %d\n",
                variant & 1, variant >> 1);
            GLuint pvs = Compile(GL_VERTEX_SHADER, kPreparedVertexShader, header);
            GLuint pfs = Compile(GL_FRAGMENT_SHADER, kPreparedFragmentShader, header);
            PreparedProgram& p = prepared[variant];
            p.name = pvs && pfs ? Link(pvs, pfs) : 0;
            for (GLuint shader : { pvs, pfs }) {
                if (shader)
                    glDeleteShader(shader);
            }
            ok = p.name != 0;
            if (ok) {
                p.viewProj = glGetUniformLocation(p.name, "uViewProj");
                p.texture = glGetUniformLocation(p.name, "uTexture");
                p.fogColor = glGetUniformLocation(p.name, "uFogColor");
                p.fogRange = glGetUniformLocation(p.name, "uFogRange");
            }
        }
        if (ok) {
            auto u = [&](const char* name) { return glGetUniformLocation(program, name); };
            // Positions matter here: the list has to follow the declaration order in Locations
            // name for name.
            loc = { u("uWorld"), u("uView"), u("uProj"), u("uGroupColor"), u("uLit"), u("uAmbient"), u("uLightCount"),
                u("uLightType"), u("uLightColor"), u("uLightPos"), u("uLightDir"), u("uLightAtt"), u("uLightCone"),
                u("uTexture"), u("uTextured"), u("uFog"), u("uFogColor"), u("uFogRange") };
            glGenVertexArrays(1, &vao);
            glGenBuffers(1, &batchBuffer);
            glGenBuffers(1, &batchIndexBuffer);
            vertexStream.buffer = batchBuffer;
            vertexStream.target = GL_ARRAY_BUFFER;
            indexStream.buffer = batchIndexBuffer;
            indexStream.target = GL_ELEMENT_ARRAY_BUFFER;
            glViewport(0, 0, width, height);
            glClearColor(0, 0, 0, 0);
            glClearDepth(1.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        }
    }
    // Done by hand because the caller may have had no context, in which case ours must be unbound
    // again. ContextScope restores nothing in that case.
    if (!previousContext)
        SDL_GL_MakeCurrent(nullptr, nullptr);
    else
        SDL_GL_MakeCurrent(previousWindow, previousContext);
    generation = nextGeneration++;
    return ok;
}

// GL objects go first, while the context is current, then the context, its window and finally the
// video subsystem. Names still held by textures and meshes vanish with the context; their old
// generation keeps a later back end from using or deleting them.
GlBackend::~GlBackend()
{
    if (context) {
        {
            ContextScope scope(window, context);
            FreePending();
            if (program)
                glDeleteProgram(program);
            for (const PreparedProgram& p : prepared) {
                if (p.name)
                    glDeleteProgram(p.name);
            }
            if (vao)
                glDeleteVertexArrays(1, &vao);
            if (batchBuffer)
                glDeleteBuffers(1, &batchBuffer);
            if (batchIndexBuffer)
                glDeleteBuffers(1, &batchIndexBuffer);
            if (framebuffer)
                glDeleteFramebuffers(1, &framebuffer);
            if (colorBuffer)
                glDeleteRenderbuffers(1, &colorBuffer);
            if (depthBuffer)
                glDeleteRenderbuffers(1, &depthBuffer);
        }
        if (SDL_GL_GetCurrentContext() == context)
            SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(context);
    }
    if (window)
        SDL_DestroyWindow(window);
    if (sdlVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlBackend::FreePending()
{
    for (auto& [kind, name, gen] : detail::TakeGpuDeletes()) {
        // Contexts hand out the same small numbers, so deleting a foreign name could destroy an
        // unrelated object of this context.
        if (gen != generation)
            continue; // made by an earlier context, which took it along
        if (kind == detail::GpuKind::Texture)
            glDeleteTextures(1, &name);
        else
            glDeleteBuffers(1, &name);
    }
}

void GlBackend::Clear(int x, int y, int w, int h)
{
    // The rectangle is given with y down, and GL counts rows from the bottom. In a picture 480
    // high, y = 100 and h = 50 become a scissor starting at row 480 - 150 = 330.
    ContextScope scope(window, context);
    // The streams start over; what earlier draws read from them must be done first.
    if (drawnSinceReadBack)
        glFinish();
    drawnSinceReadBack = false;
    vertexStream.offset = indexStream.offset = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // A scissored clear costs as much as drawing the rectangle in software; the whole picture is
    // cleared instead when nothing was drawn outside the rectangle since it was last clear.
    bool whole = drawn.Within(x, y, w, h);
    // After a scissored clear the area is left as it was, since something may remain outside the
    // rectangle. It can thus be larger than what is really drawn, which costs a scissored clear
    // but never leaves old pixels behind.
    drawn = whole ? Area {} : drawn;
    if (!whole) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, height - (y + h), w, h);
    }
    // glClear obeys the write masks as well as the scissor, so both are set open first.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Alpha 0 is what ReadBack takes as not drawn; clearing to another alpha would make it
    // overwrite the whole target rectangle.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// Binds the texture, uploading its pixels first when this context has no copy or an outdated one.
// The GL name, generation and version live in the texture itself as a cache, which is why they can
// be written through a const pointer.
void GlBackend::BindTexture(const Texture* texture)
{
    uint64_t version = texture->ContentVersion();
    if (texture->gpuName && texture->gpuGeneration == generation && texture->gpuVersion == version) {
        glBindTexture(GL_TEXTURE_2D, texture->gpuName);
        return;
    }
    // A name from another context is replaced without being deleted, since here the number might
    // belong to something else. When just the content changed, the name is kept and its storage
    // refilled.
    if (!texture->gpuName || texture->gpuGeneration != generation) {
        glGenTextures(1, &texture->gpuName);
        texture->gpuGeneration = generation;
    }
    glBindTexture(GL_TEXTURE_2D, texture->gpuName);
    texture->ToRgba(rgba);
    glTexImage2D(
        GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Mipmaps are derived from the level just uploaded, so they are made again with every upload.
    // The other filters must replace GL's default minifying filter, which expects mipmaps: without
    // them the texture would count as incomplete and not be sampled.
    if (filter == TextureFilter::MipLinear) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        GLint f = filter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    }
    texture->gpuVersion = version;
}

// Leaves the group's vertex and index buffers bound, whether or not it had to fill them.
// SetAttributes and the draw call that follow rely on this. The vertex array must already be
// bound, because the index buffer's binding is stored in it.
bool GlBackend::UploadGroup(const Mesh::Group& group)
{
    if (group.gpuVertexBuffer && group.gpuGeneration == generation && group.gpuVersion == group.version) {
        glBindBuffer(GL_ARRAY_BUFFER, group.gpuVertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, group.gpuIndexBuffer);
        return true;
    }
    if (!group.gpuVertexBuffer || group.gpuGeneration != generation) {
        glGenBuffers(1, &group.gpuVertexBuffer);
        glGenBuffers(1, &group.gpuIndexBuffer);
        group.gpuGeneration = generation;
    }
    scratch.clear();
    std::vector<uint32_t> indices;
    auto put = [&](const Vertex& v, const Vec3& n, uint32_t color) {
        scratch.push_back({ { v.position.x, v.position.y, v.position.z }, { n.x, n.y, n.z }, { v.u, v.v }, color });
    };
    // An incomplete last triangle is dropped: 7 indices give two triangles, or 6 vertices.
    if (group.quality.shade == Shade::Flat) {
        // One normal and one colour per face: every corner gets its own copy.
        for (size_t i = 0; i + 2 < group.indices.size(); i += 3) {
            const Vertex& a = group.vertices[group.indices[i]];
            const Vertex& b = group.vertices[group.indices[i + 1]];
            const Vertex& c = group.vertices[group.indices[i + 2]];
            Vec3 n = Normalize(Cross(b.position - a.position, c.position - a.position));
            // A triangle without area has no direction of its own, so its first corner's normal
            // stands in. The colour comes from the first corner in any case.
            if (Length(n) == 0.0f)
                n = a.normal;
            for (const Vertex* v : { &a, &b, &c }) {
                indices.push_back(static_cast<uint32_t>(scratch.size()));
                put(*v, n, a.color);
            }
        }
    } else {
        for (const Vertex& v : group.vertices)
            put(v, v.normal, v.color);
        indices = group.indices;
    }
    glBindBuffer(GL_ARRAY_BUFFER, group.gpuVertexBuffer);
    glBufferData(
        GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(GpuVertex)), scratch.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, group.gpuIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
        GL_DYNAMIC_DRAW);
    // For flat groups this is the number of corners written, which can be less than the group's
    // own index count. The draw call must use this one.
    group.gpuCount = static_cast<uint32_t>(indices.size());
    group.gpuVersion = group.version;
    return true;
}

namespace {
// GL ties each attribute to the vertex buffer bound at the moment of the call, so the right buffer
// has to be bound beforehand. The offsets are those of the fields of GpuVertex.
void SetAttributes(size_t base = 0)
{
    auto at = [base](size_t offset) { return reinterpret_cast<void*>(base + offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), at(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), at(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), at(24));
    glEnableVertexAttribArray(3);
    // ARGB words are B, G, R, A in memory.
    glVertexAttribPointer(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), at(32));
}

// Base is the byte position at which the stream write landed, so indices in the draw count from 0.
// Attribute 1 is switched off because prepared vertices have no normal, and a general draw earlier
// in the pass may have left it reading a mesh's buffer.
void SetPreparedAttributes(size_t base)
{
    auto at = [base](size_t offset) { return reinterpret_cast<void*>(base + offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(PreparedVertex), at(0));
    glDisableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(PreparedVertex), at(12));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(PreparedVertex), at(20));
}

// Splits an ARGB word into the shader's r, g, b, a from 0 to 1. The shadow colour 0x80000000
// becomes 0, 0, 0 and 128 / 255, about 0.5.
void ColorUniform(GLint location, uint32_t argb)
{
    glUniform4f(location, ((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
        ((argb >> 24) & 0xFF) / 255.0f);
}
} // namespace

void GlBackend::UsePrepared(bool textured)
{
    PreparedProgram& p = prepared[(textured ? 1 : 0) + (currentPass->fog.enabled ? 2 : 0)];
    if (current != p.name)
        glUseProgram(p.name);
    current = p.name;
    // Uniforms belong to a program and survive a switch away and back, so once per pass is enough
    // for each variant. Variants a pass does not use are never touched.
    if (p.passNumber == passNumber)
        return;
    p.passNumber = passNumber;
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.m);
    glUniform1i(p.texture, 0);
    const uint32_t fog = currentPass->fog.color;
    glUniform3f(p.fogColor, ((fog >> 16) & 0xFF) / 255.0f, ((fog >> 8) & 0xFF) / 255.0f, (fog & 0xFF) / 255.0f);
    glUniform2f(p.fogRange, currentPass->fog.start, currentPass->fog.end);
}

void GlBackend::UseGeneral()
{
    if (current != program)
        glUseProgram(program);
    current = program;
}

// Puts the corners of all decals into one stream write, in the order OrderDecals chose, and then
// draws them in runs. Nothing else may be pending in the preparers at this point; Render flushes
// them beforehand.
void GlBackend::DrawDecals(const RenderPass& pass, size_t first, size_t last)
{
    OrderDecals(pass, first, last);
    preparedScratch.clear();
    for (size_t i : decalOrder) {
        const DrawItem& item = pass.items[i];
        // The corners go round the quad, and the six entries below split it along the diagonal
        // from corner 0 to corner 2: triangles 0, 1, 2 and 0, 2, 3.
        const float uv[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
        const int order[6] = { 0, 1, 2, 0, 2, 3 };
        for (int k : order) {
            const Vec3& p = item.corners[k];
            // White leaves the texture's colour and alpha unchanged in the shader's product.
            preparedScratch.push_back({ { p.x, p.y, p.z }, { uv[k][0], uv[k][1] }, 0xFFFFFFFF });
        }
    }
    UsePrepared(true);
    size_t base = 0;
    size_t bytes = preparedScratch.size() * sizeof(PreparedVertex);
    void* out = BeginWrite(vertexStream, bytes, base);
    if (out)
        std::memcpy(out, preparedScratch.data(), bytes);
    EndWrite(vertexStream);
    SetPreparedAttributes(base);
    drawnSinceReadBack = true;
    // Decals show from both sides, so the direction their corners run in does not matter.
    glDisable(GL_CULL_FACE);
    // Neighbours in drawing order that share texture and state are drawn together.
    size_t n = 0;
    while (n < decalOrder.size()) {
        const DrawItem& item = pass.items[decalOrder[n]];
        size_t end = n + 1;
        while (end < decalOrder.size() && SameDecalState(pass.items[decalOrder[end]], item))
            ++end;
        BindTexture(item.texture);
        if (item.depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        if (item.blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        // Every decal has six vertices and they were written in drawing order, so decal n starts
        // at vertex 6n. For states A, A, B this gives one draw of 12 vertices from 0 and one of 6
        // from 12.
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(n * 6), static_cast<GLsizei>((end - n) * 6));
        n = end;
    }
}

// Reorders decals to bring equal states together, which saves texture binds and draw calls.
// Overlapping decals keep their order, as blending makes it visible there. With fewer than three,
// or with too many, the given order stands.
void GlBackend::OrderDecals(const RenderPass& pass, size_t first, size_t last)
{
    const size_t count = last - first;
    decalOrder.resize(count);
    for (size_t k = 0; k < count; ++k)
        decalOrder[k] = first + k;
    // Quadratic in the decals: beyond a few hundred they keep their order.
    if (count < 3 || count > 400)
        return;
    // Where each decal lands on the screen; one reaching behind the front plane may land anywhere.
    using Box = DecalBox;
    decalBoxes.resize(count);
    const float* m = view.viewProj.m;
    for (size_t k = 0; k < count; ++k) {
        // Starts inside out, so that the first corner sets all four sides.
        Box box { 1e30f, 1e30f, -1e30f, -1e30f };
        for (const Vec3& p : pass.items[first + k].corners) {
            const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
            // Written as a negation so that a w that is not a number also counts as before the
            // front plane. The division below needs a w that is not 0. The box made here covers
            // everything, which ties the decal to all others in their given order.
            if (!(w >= view.front)) {
                box = { -1e30f, -1e30f, 1e30f, 1e30f };
                break;
            }
            const float x = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w;
            const float y = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w;
            box = { std::min(box.left, x), std::min(box.bottom, y), std::max(box.right, x), std::max(box.top, y) };
        }
        decalBoxes[k] = box;
    }
    // Blended decals must keep their order only where they overlap: of those ready (every earlier
    // decal overlapping it drawn), the first with the state just used goes next, else the first.
    // Overlap is judged by the boxes with a pixel to spare.
    const float spareX = 2.0f / std::max(view.width, 1), spareY = 2.0f / std::max(view.height, 1);
    // Device coordinates span 2 across the viewport, so one pixel is 2 / width: 0.003125 at 640
    // pixels. Boxes that merely come within a pixel count as overlapping, which can cost a saving
    // but not change the picture.
    auto overlap = [&](size_t a, size_t b) {
        const Box &p = decalBoxes[a], &q = decalBoxes[b];
        return p.left <= q.right + spareX && q.left <= p.right + spareX && p.bottom <= q.top + spareY
            && q.bottom <= p.top + spareY;
    };
    // For each decal, the number of earlier ones that overlap it and are not drawn yet. It is
    // ready at 0.
    decalWaiting.assign(count, 0);
    for (size_t b = 1; b < count; ++b) {
        for (size_t a = 0; a < b; ++a)
            decalWaiting[b] += overlap(a, b);
    }
    decalDone.assign(count, 0);
    size_t previous = SIZE_MAX;
    for (size_t placed = 0; placed < count; ++placed) {
        size_t pick = SIZE_MAX;
        for (size_t k = 0; k < count; ++k) {
            if (decalDone[k] || decalWaiting[k] != 0)
                continue;
            if (pick == SIZE_MAX)
                pick = k;
            // In the first round there is no previous state, so the first ready decal is taken.
            // Example: decals 0, 1, 2 with states A, B, A are drawn as 0, 2, 1 when none overlap.
            // If 2 overlaps 1, it is still waiting after 0, and the order stays 0, 1, 2.
            if (previous == SIZE_MAX || SameDecalState(pass.items[first + k], pass.items[first + previous])) {
                pick = k;
                break;
            }
        }
        if (pick == SIZE_MAX) {
            // Cannot happen (the earliest decal not yet placed is always ready): keep the order given.
            for (size_t k = 0; k < count; ++k)
                decalOrder[k] = first + k;
            return;
        }
        decalDone[pick] = 1;
        decalOrder[placed] = first + pick;
        // Only later decals are released, mirroring the count above, where a decal waits for
        // earlier ones alone. The same overlap test must serve both places, or a count would never
        // reach 0 or would drop below it.
        for (size_t later = pick + 1; later < count; ++later) {
            if (!decalDone[later] && overlap(pick, later))
                --decalWaiting[later];
        }
        previous = pick;
    }
}

// These items may be drawn in another order than given, because the depth test decides which
// surface is seen. Blended items and those without depth test depend on their order, so they stay
// out.
bool GlBackend::Batchable(const DrawItem& item)
{
    if (item.kind != DrawItem::Kind::MeshGroup || item.blend || !item.depthTest)
        return false;
    // A projective matrix (none arrives here but shadows) cannot be applied per vertex up front.
    return Affine(item.world);
}

// Hands out consecutive ranges of a buffer. Bytes must be above 0, as GL refuses to map an empty
// range; the flush methods return early when they have no indices. The buffer stays bound. The
// result is null when mapping fails, and callers then skip their copying.
void* GlBackend::BeginWrite(Stream& stream, size_t bytes, size_t& offset)
{
    glBindBuffer(stream.target, stream.buffer);
    if (stream.offset + bytes > stream.capacity) {
        // A new store; draws still queued keep the old one.
        stream.capacity = std::max<size_t>(std::max(stream.capacity * 2, bytes), 1 << 20);
        glBufferData(stream.target, static_cast<GLsizeiptr>(stream.capacity), nullptr, GL_STREAM_DRAW);
        stream.offset = 0;
    }
    offset = stream.offset;
    // The next range starts at a multiple of 64: after 100 bytes at offset 0 it starts at 128.
    // This also keeps index ranges on whole 4-byte indices, which FlushBatches relies on when it
    // divides its base by four.
    stream.offset = (stream.offset + bytes + 63) & ~static_cast<size_t>(63);
    // Unsynchronised mapping makes GL skip its wait for earlier draws. That holds as long as no
    // range is handed out twice: offsets only grow, a full buffer gets a new store, and Clear
    // finishes outstanding draws before it goes back to 0.
    return glMapBufferRange(stream.target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
        GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
}

void GlBackend::EndWrite(Stream& stream)
{
    glUnmapBuffer(stream.target);
}

void GlBackend::Prepare(const RenderPass& pass, size_t first, size_t last, bool shadows)
{
    // Below this many items the threads would cost more than they save.
    constexpr size_t kItemsPerPart = 16;
    const size_t count = last - first;
    // One part for each 16 items, at least one and at most one per preparer. With four preparers,
    // 10 items make one part, 40 make two and 100 make four.
    const int parts = static_cast<int>(std::min<size_t>(preparers.size(), std::max<size_t>(count / kItemsPerPart, 1)));
    // Several items can share a mesh whose caches are filled on first use. Filling them here, on
    // one thread, leaves the parts nothing to write in shared data. A single part needs no such
    // step.
    if (parts > 1) {
        for (size_t i = first; i < last; ++i)
            GeometryPreparer::MakeCaches(pass.items[i]);
    }
    pool.Run(parts, [&](int part) {
        GeometryPreparer& preparer = preparers[part];
        // Shares differ by at most one item and leave no gap: 50 items in three parts are 0 to 16,
        // 16 to 33 and 33 to 50, each end exclusive.
        const size_t from = first + count * part / parts, to = first + count * (part + 1) / parts;
        for (size_t i = from; i < to; ++i) {
            if (shadows)
                preparer.AddShadow(view, pass.items[i]);
            else
                preparer.AddMesh(view, pass.items[i]);
        }
    });
}

// Joins the shadows of all preparers into one draw. Vertices and indices are copied in the same
// preparer order, and each preparer's indices are moved up by the vertices before them.
void GlBackend::FlushShadows()
{
    size_t vertexTotal = 0, indexTotal = 0;
    for (const GeometryPreparer& p : preparers) {
        vertexTotal += p.shadowVertices.size();
        indexTotal += p.shadowIndices.size();
    }
    if (indexTotal == 0) {
        for (GeometryPreparer& p : preparers)
            p.shadowVertices.clear();
        return;
    }
    UsePrepared(false);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Folded faces land at one depth; LESS lets only the first darken a pixel.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the shadow slightly towards the eye. It lies in the plane of the surface that receives
    // it, and with a LESS depth test it would otherwise lose to that surface or flicker against
    // it.
    glPolygonOffset(-1.0f, -1.0f);
    size_t vertexBase = 0, indexBase = 0;
    auto* vertices
        = static_cast<PreparedVertex*>(BeginWrite(vertexStream, vertexTotal * sizeof(PreparedVertex), vertexBase));
    if (vertices) {
        for (const GeometryPreparer& p : preparers) {
            std::copy(p.shadowVertices.begin(), p.shadowVertices.end(), vertices);
            vertices += p.shadowVertices.size();
        }
    }
    EndWrite(vertexStream);
    auto* indices = static_cast<uint32_t*>(BeginWrite(indexStream, indexTotal * sizeof(uint32_t), indexBase));
    if (indices) {
        uint32_t offset = 0;
        for (const GeometryPreparer& p : preparers) {
            // Each preparer numbers its vertices from 0. If the first wrote 10 vertices, index 3
            // of the second has to become 13.
            for (uint32_t index : p.shadowIndices)
                *indices++ = index + offset;
            offset += static_cast<uint32_t>(p.shadowVertices.size());
        }
    }
    EndWrite(indexStream);
    glBindBuffer(GL_ARRAY_BUFFER, vertexStream.buffer);
    SetPreparedAttributes(vertexBase);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexTotal), GL_UNSIGNED_INT, reinterpret_cast<void*>(indexBase));
    drawnSinceReadBack = true;
    // Switched off again because the batch and decal paths do not set it themselves and would be
    // drawn with the shadow's offset.
    glDisable(GL_POLYGON_OFFSET_FILL);
    for (GeometryPreparer& p : preparers) {
        p.shadowVertices.clear();
        p.shadowIndices.clear();
    }
}

// Draws everything the preparers have gathered with one call per texture, then empties them. All
// vertices are written first, then the indices sorted by texture, so a texture's triangles from
// different preparers end up next to each other.
void GlBackend::FlushBatches(bool depthTest, bool blend)
{
    // The textures in the order they first came: through the preparers in turn, each in its own order.
    batchOrder.clear();
    size_t vertexTotal = 0, indexTotal = 0;
    for (const GeometryPreparer& p : preparers) {
        for (size_t b = 0; b < p.batchCount; ++b) {
            const GeometryPreparer::Batch& batch = p.batches[b];
            // Untextured groups have a null texture, which counts here as an entry of its own.
            if (std::find(batchOrder.begin(), batchOrder.end(), batch.texture) == batchOrder.end())
                batchOrder.push_back(batch.texture);
            vertexTotal += batch.vertices.size();
            indexTotal += batch.indices.size();
        }
    }
    // Batches can exist without triangles, when all faces of their groups were culled. They are
    // cleared all the same, so that their textures do not turn up in a later flush.
    if (indexTotal == 0) {
        for (GeometryPreparer& p : preparers)
            p.ClearBatches();
        return;
    }
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    if (blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    size_t vertexBase = 0, indexBase = 0;
    auto* vertices
        = static_cast<PreparedVertex*>(BeginWrite(vertexStream, vertexTotal * sizeof(PreparedVertex), vertexBase));
    // One entry per batch, including empty ones, so that the position in this list is simply the
    // batch's number in the walk.
    batchBase.clear();
    size_t written = 0;
    for (const GeometryPreparer& p : preparers) {
        for (size_t b = 0; b < p.batchCount; ++b) {
            const GeometryPreparer::Batch& batch = p.batches[b];
            batchBase.push_back(written);
            if (vertices)
                std::copy(batch.vertices.begin(), batch.vertices.end(), vertices + written);
            written += batch.vertices.size();
        }
    }
    EndWrite(vertexStream);
    // Each texture's indices together, its preparers' shares in turn.
    auto* indices = static_cast<uint32_t*>(BeginWrite(indexStream, indexTotal * sizeof(uint32_t), indexBase));
    std::vector<size_t> counts;
    for (const Texture* texture : batchOrder) {
        size_t count = 0, slot = 0;
        for (const GeometryPreparer& p : preparers) {
            // The slot advances in the loop header, so it also counts batches passed over for
            // having another texture. Counting just the matching ones would pair indices with the
            // wrong vertex base.
            for (size_t b = 0; b < p.batchCount; ++b, ++slot) {
                const GeometryPreparer::Batch& batch = p.batches[b];
                if (batch.texture != texture)
                    continue;
                const uint32_t offset = static_cast<uint32_t>(batchBase[slot]);
                if (indices) {
                    for (uint32_t index : batch.indices)
                        *indices++ = index + offset;
                }
                count += batch.indices.size();
            }
        }
        counts.push_back(count);
    }
    EndWrite(indexStream);
    glBindBuffer(GL_ARRAY_BUFFER, vertexStream.buffer);
    SetPreparedAttributes(vertexBase);
    drawnSinceReadBack = true;
    size_t indexOffset = indexBase / sizeof(uint32_t);
    for (size_t n = 0; n < batchOrder.size(); ++n) {
        // Such a texture wrote no indices, so the offset needs no step either, and its bind is
        // saved.
        if (counts[n] == 0)
            continue;
        UsePrepared(batchOrder[n] != nullptr);
        if (batchOrder[n])
            BindTexture(batchOrder[n]);
        // The offset is counted in indices and turned into bytes for GL. If the first texture has
        // 300 indices, the second one's draw starts 1200 bytes after the base of this write.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(counts[n]), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(indexOffset * sizeof(uint32_t)));
        indexOffset += counts[n];
    }
    for (GeometryPreparer& p : preparers)
        p.ClearBatches();
}

// Sets the state shared by the pass, then walks the items in order. Opaque meshes and flat shadows
// are gathered in runs; anything else first flushes what is gathered and is then drawn at once.
// The preparers are empty again on return.
bool GlBackend::Render(const RenderPass& pass)
{
    ContextScope scope(window, context);
    FreePending();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(pass.x, height - (pass.y + pass.height), pass.width, pass.height);
    drawn.Add(pass.x, pass.y, pass.width, pass.height);
    glBindVertexArray(vao);
    const float* v = pass.view.m;
    // The view is rigid: the eye is its translation turned back.
    view.eye
        = Vec3 { v[0], v[4], v[8] } * -v[12] + Vec3 { v[1], v[5], v[9] } * -v[13] + Vec3 { v[2], v[6], v[10] } * -v[14];
    // The view is applied first, then the projection. The prepared programs, the culling of tiny
    // triangles and the decal boxes all use this one product.
    viewProj = pass.projection * pass.view;
    view.viewProj = viewProj;
    view.width = pass.width;
    view.height = pass.height;
    view.front = pass.front;
    currentPass = &pass;
    ++passNumber;
    glUseProgram(program);
    current = program;
    glUniformMatrix4fv(loc.view, 1, GL_FALSE, pass.view.m);
    glUniformMatrix4fv(loc.proj, 1, GL_FALSE, pass.projection.m);
    glUniform3f(
        loc.ambient, std::min(pass.ambient.x, 1.0f), std::min(pass.ambient.y, 1.0f), std::min(pass.ambient.z, 1.0f));
    view.ambient = pass.ambient;
    lightStore.assign(
        pass.lights.begin(), pass.lights.begin() + std::min<size_t>(pass.lights.size(), kMaxActiveLights));
    view.lights = &lightStore;
    int count = static_cast<int>(std::min<size_t>(pass.lights.size(), kMaxActiveLights));
    // Eight entries, like the shader's arrays. kMaxActiveLights must not exceed that, or the loop
    // below would write past the ends.
    GLint types[8] = {};
    float colors[24] = {}, positions[24] = {}, dirs[24] = {}, atts[32] = {}, cones[16] = {};
    for (int i = 0; i < count; ++i) {
        const LightParams& l = pass.lights[i];
        // These numbers are compared literally in the vertex shader, which handles 1 as a light
        // with distance but without a cone.
        types[i] = l.type == LightType::Directional ? 3 : l.type == LightType::Spot ? 2 : 1;
        colors[i * 3] = l.color.x, colors[i * 3 + 1] = l.color.y, colors[i * 3 + 2] = l.color.z;
        positions[i * 3] = l.position.x, positions[i * 3 + 1] = l.position.y, positions[i * 3 + 2] = l.position.z;
        dirs[i * 3] = l.direction.x, dirs[i * 3 + 1] = l.direction.y, dirs[i * 3 + 2] = l.direction.z;
        atts[i * 4] = l.attConstant, atts[i * 4 + 1] = l.attLinear, atts[i * 4 + 2] = l.attQuadratic;
        // The range travels as the fourth component of the attenuation vector.
        atts[i * 4 + 3] = l.range;
        cones[i * 2] = l.cosUmbra, cones[i * 2 + 1] = l.cosPenumbra;
    }
    glUniform1i(loc.lightCount, count);
    glUniform1iv(loc.lightType, 8, types);
    glUniform3fv(loc.lightColor, 8, colors);
    glUniform3fv(loc.lightPos, 8, positions);
    glUniform3fv(loc.lightDir, 8, dirs);
    glUniform4fv(loc.lightAtt, 8, atts);
    glUniform2fv(loc.lightCone, 8, cones);
    glUniform1i(loc.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(loc.fog, pass.fog.enabled ? 1 : 0);
    glUniform3f(loc.fogColor, ((pass.fog.color >> 16) & 0xFF) / 255.0f, ((pass.fog.color >> 8) & 0xFF) / 255.0f,
        (pass.fog.color & 0xFF) / 255.0f);
    glUniform2f(loc.fogRange, pass.fog.start, pass.fog.end);

    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // Colour blends; alpha only accumulates, marking what was drawn for the read-back.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);

    // The index moves past whole runs at a time, so each branch below has to advance it itself
    // before continuing.
    size_t i = 0;
    while (i < pass.items.size()) {
        const DrawItem& item = pass.items[i];
        auto batchedShadow
            = [](const DrawItem& it) { return it.kind == DrawItem::Kind::Shadow && it.depthTest && Affine(it.world); };
        if (Batchable(item) || batchedShadow(item)) {
            const bool shadows = !Batchable(item);
            size_t end = i + 1;
            while (end < pass.items.size() && (shadows ? batchedShadow(pass.items[end]) : Batchable(pass.items[end])))
                ++end;
            // The other kind is drawn before this run is prepared, so at most one kind is pending
            // at a time. A shadow must blend over meshes that come before it, and a mesh that
            // comes after it must be drawn after it.
            if (shadows)
                FlushBatches();
            else
                FlushShadows();
            Prepare(pass, i, end, shadows);
            i = end;
            continue;
        }
        // Whatever is drawn in order (blended, without depth, decals, other shadows) comes after what came before.
        FlushBatches();
        FlushShadows();
        if (item.kind == DrawItem::Kind::Decal) {
            // The current item is a decal already, so the run holds at least one, which the stream
            // write in DrawDecals needs.
            size_t end = i;
            while (end < pass.items.size() && pass.items[end].kind == DrawItem::Kind::Decal)
                ++end;
            DrawDecals(pass, i, end);
            i = end;
            continue;
        }
        // Reached by meshes that blend or ignore depth. The preparers were emptied just above, so
        // the flush draws this group alone and its state touches nothing else.
        if (item.kind == DrawItem::Kind::MeshGroup && Affine(item.world)) {
            // Prepared like the batches, but drawn alone with its own state.
            preparers[0].AddMesh(view, item);
            FlushBatches(item.depthTest, item.blend && blending);
            ++i;
            continue;
        }
        const Mesh::Group& group = item.mesh->Groups()[item.group];
        UseGeneral();
        // The order counts: this binds the vertex buffer that the attribute setup on the next line
        // refers to.
        UploadGroup(group);
        SetAttributes();
        glUniformMatrix4fv(loc.world, 1, GL_FALSE, item.world.m);
        if (item.depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        if (item.kind == DrawItem::Kind::Shadow) {
            glDisable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            glUniform1i(loc.lit, 0);
            glUniform1i(loc.textured, 0);
            // The same colour word AddShadow gives its vertices. Lighting and texture are switched
            // off, so nothing but fog acts on it further.
            ColorUniform(loc.groupColor, 0x80000000);
            // Folded faces land at one depth; LESS lets only the first darken a pixel.
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -1.0f);
        } else {
            glEnable(GL_CULL_FACE);
            if (item.blend && blending)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            glUniform1i(loc.lit, group.quality.lit ? 1 : 0);
            glUniform1i(loc.textured, group.texture ? 1 : 0);
            if (group.texture)
                BindTexture(group.texture);
            ColorUniform(loc.groupColor, group.color);
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(group.gpuCount), GL_UNSIGNED_INT, nullptr);
        if (item.kind == DrawItem::Kind::Shadow)
            glDisable(GL_POLYGON_OFFSET_FILL);
        ++i;
    }
    // Draws what the last run left behind. No more than one of the two has anything pending, so
    // their order does not matter here.
    FlushBatches();
    FlushShadows();
    glBindVertexArray(0);
    // GL keeps an error until it is asked for, so false can also stem from a call made before this
    // pass.
    return glGetError() == GL_NO_ERROR;
}

namespace {
// RGBA bytes (little-endian words) to 5-6-5 where drawn (alpha not 0); without branches, and in
// runs of eight, so that the compiler makes vector code of it.
static_assert(std::endian::native == std::endian::little);
// Red is the lowest byte, so the shifts move the top 5, 6 and 5 bits of red, green and blue into
// place. R 255, G 128, B 0, A 255 is the word 0xFF0080FF: red gives 0xF800, green 0x0400, blue 0,
// together 0xFC00.
inline uint16_t DrawnPixel(uint32_t rgba, uint16_t old)
{
    uint32_t c = (rgba << 8 & 0xF800) | (rgba >> 5 & 0x07E0) | (rgba >> 19 & 0x001F);
    // Alpha is the top byte, so a word below 0x01000000 has alpha 0. The mask then picks the old
    // pixel as a whole, and otherwise the new one.
    uint32_t keep = rgba < 0x01000000u ? 0xFFFFu : 0u;
    return static_cast<uint16_t>((c & ~keep) | (old & keep));
}

// The two rows must not overlap, as the pointers promise the compiler. A row of 20 pixels takes
// two runs of eight and leaves four to the second loop.
void ConvertRow(const uint32_t* __restrict src, uint16_t* __restrict dst, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        for (int k = 0; k < 8; ++k)
            dst[i + k] = DrawnPixel(src[i + k], dst[i + k]);
    }
    for (; i < count; ++i)
        dst[i] = DrawnPixel(src[i], dst[i]);
}
} // namespace

// Copies the rectangle to the same place in the target, so target points at the picture's top left
// corner and not at the rectangle's. Pixels nothing was drawn on keep the target's content.
bool GlBackend::ReadBack(uint16_t* target, int pitchBytes, int x, int y, int w, int h)
{
    ContextScope scope(window, context);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    readPixels.resize(static_cast<size_t>(w) * h);
    glReadPixels(x, height - (y + h), w, h, GL_RGBA, GL_UNSIGNED_BYTE, readPixels.data());
    drawnSinceReadBack = false; // the read waited for every draw
    // GL rows run bottom up; the picture's top down.
    for (int row = 0; row < h; ++row) {
        // With h = 3, target row 0 takes row 2 of what GL returned, and row 2 takes row 0.
        const uint32_t* src = readPixels.data() + static_cast<size_t>(h - 1 - row) * w;
        // The pitch is in bytes and x in pixels, so the row is found through a byte pointer and x
        // added after the cast.
        uint16_t* dst = reinterpret_cast<uint16_t*>(
                            reinterpret_cast<uint8_t*>(target) + static_cast<size_t>(y + row) * pitchBytes)
            + x;
        ConvertRow(src, dst, w);
    }
    return glGetError() == GL_NO_ERROR;
}

} // namespace rm
