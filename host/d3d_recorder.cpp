#include "host/d3d_recorder.h"

#include <cstdarg>
#include <cstdio>

namespace host {

namespace {

D3DRecorder* g_active = nullptr;

struct Named {
    DWORD value;
    const char* name;
};

template <size_t N>
std::string NameIn(const Named (&table)[N], DWORD value) {
    for (const Named& n : table)
        if (n.value == value) return n.name;
    return std::to_string(value);
}

const Named kRenderStates[] = {
    {D3DRENDERSTATE_TEXTUREHANDLE, "TEXTUREHANDLE"},
    {D3DRENDERSTATE_ANTIALIAS, "ANTIALIAS"},
    {D3DRENDERSTATE_TEXTUREADDRESS, "TEXTUREADDRESS"},
    {D3DRENDERSTATE_TEXTUREPERSPECTIVE, "TEXTUREPERSPECTIVE"},
    {D3DRENDERSTATE_WRAPU, "WRAPU"},
    {D3DRENDERSTATE_WRAPV, "WRAPV"},
    {D3DRENDERSTATE_ZENABLE, "ZENABLE"},
    {D3DRENDERSTATE_FILLMODE, "FILLMODE"},
    {D3DRENDERSTATE_SHADEMODE, "SHADEMODE"},
    {D3DRENDERSTATE_ZWRITEENABLE, "ZWRITEENABLE"},
    {D3DRENDERSTATE_ALPHATESTENABLE, "ALPHATESTENABLE"},
    {D3DRENDERSTATE_TEXTUREMAG, "TEXTUREMAG"},
    {D3DRENDERSTATE_TEXTUREMIN, "TEXTUREMIN"},
    {D3DRENDERSTATE_SRCBLEND, "SRCBLEND"},
    {D3DRENDERSTATE_DESTBLEND, "DESTBLEND"},
    {D3DRENDERSTATE_TEXTUREMAPBLEND, "TEXTUREMAPBLEND"},
    {D3DRENDERSTATE_CULLMODE, "CULLMODE"},
    {D3DRENDERSTATE_ZFUNC, "ZFUNC"},
    {D3DRENDERSTATE_ALPHAREF, "ALPHAREF"},
    {D3DRENDERSTATE_ALPHAFUNC, "ALPHAFUNC"},
    {D3DRENDERSTATE_DITHERENABLE, "DITHERENABLE"},
    {D3DRENDERSTATE_ALPHABLENDENABLE, "ALPHABLENDENABLE"},
    {D3DRENDERSTATE_FOGENABLE, "FOGENABLE"},
    {D3DRENDERSTATE_SPECULARENABLE, "SPECULARENABLE"},
    {D3DRENDERSTATE_SUBPIXEL, "SUBPIXEL"},
    {D3DRENDERSTATE_FOGCOLOR, "FOGCOLOR"},
    {D3DRENDERSTATE_FOGTABLEMODE, "FOGTABLEMODE"},
    {D3DRENDERSTATE_FOGTABLESTART, "FOGTABLESTART"},
    {D3DRENDERSTATE_FOGTABLEEND, "FOGTABLEEND"},
    {D3DRENDERSTATE_FOGTABLEDENSITY, "FOGTABLEDENSITY"},
    {D3DRENDERSTATE_COLORKEYENABLE, "COLORKEYENABLE"},
    {D3DRENDERSTATE_ZBIAS, "ZBIAS"},
    {D3DRENDERSTATE_RANGEFOGENABLE, "RANGEFOGENABLE"},
    {D3DRENDERSTATE_TEXTUREFACTOR, "TEXTUREFACTOR"},
};

const Named kStageStates[] = {
    {D3DTSS_COLOROP, "COLOROP"},
    {D3DTSS_COLORARG1, "COLORARG1"},
    {D3DTSS_COLORARG2, "COLORARG2"},
    {D3DTSS_ALPHAOP, "ALPHAOP"},
    {D3DTSS_ALPHAARG1, "ALPHAARG1"},
    {D3DTSS_ALPHAARG2, "ALPHAARG2"},
    {D3DTSS_TEXCOORDINDEX, "TEXCOORDINDEX"},
    {D3DTSS_ADDRESS, "ADDRESS"},
    {D3DTSS_ADDRESSU, "ADDRESSU"},
    {D3DTSS_ADDRESSV, "ADDRESSV"},
    {D3DTSS_MAGFILTER, "MAGFILTER"},
    {D3DTSS_MINFILTER, "MINFILTER"},
    {D3DTSS_MIPFILTER, "MIPFILTER"},
};

const Named kLightStates[] = {
    {D3DLIGHTSTATE_MATERIAL, "MATERIAL"},     {D3DLIGHTSTATE_AMBIENT, "AMBIENT"},
    {D3DLIGHTSTATE_COLORMODEL, "COLORMODEL"}, {D3DLIGHTSTATE_FOGMODE, "FOGMODE"},
    {D3DLIGHTSTATE_FOGSTART, "FOGSTART"},     {D3DLIGHTSTATE_FOGEND, "FOGEND"},
    {D3DLIGHTSTATE_FOGDENSITY, "FOGDENSITY"}, {D3DLIGHTSTATE_COLORVERTEX, "COLORVERTEX"},
};

const Named kTransforms[] = {
    {D3DTRANSFORMSTATE_WORLD, "WORLD"},
    {D3DTRANSFORMSTATE_VIEW, "VIEW"},
    {D3DTRANSFORMSTATE_PROJECTION, "PROJECTION"},
};

const Named kPrimitives[] = {
    {D3DPT_POINTLIST, "POINTLIST"},         {D3DPT_LINELIST, "LINELIST"},
    {D3DPT_LINESTRIP, "LINESTRIP"},         {D3DPT_TRIANGLELIST, "TRIANGLELIST"},
    {D3DPT_TRIANGLESTRIP, "TRIANGLESTRIP"}, {D3DPT_TRIANGLEFAN, "TRIANGLEFAN"},
};

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

std::string Result(HRESULT hr) {
    const char* name = ResultName(hr);
    return name ? name : Format("0x%08X", static_cast<unsigned>(hr));
}

std::string Pointer(const void* p) {
    return p ? Format("%p", p) : "null";
}

}  // namespace

std::string RenderStateName(DWORD state) {
    return NameIn(kRenderStates, state);
}
std::string StageStateName(DWORD state) {
    return NameIn(kStageStates, state);
}
std::string LightStateName(DWORD state) {
    return NameIn(kLightStates, state);
}
std::string PrimitiveName(DWORD type) {
    return NameIn(kPrimitives, type);
}

std::string D3DDrawRecord::Text() const {
    auto u = [](DWORD v) { return static_cast<unsigned>(v); };
    std::string t =
        Format("%s(%s, fvf 0x%X, %u vertices", method, PrimitiveName(type).c_str(), u(fvf), u(vertexCount));
    if (indexCount) t += Format(", %u indices", u(indexCount));
    t += Format(", flags 0x%X)", u(flags));
    if (result != D3D_OK) return t + " = " + Result(result);
    t += Format(": %llu triangles, %llu pixels", static_cast<unsigned long long>(triangles),
                static_cast<unsigned long long>(pixels));
    t += Format("; tex %s %s %s; colorop %u %u %u; alphaop %u %u %u", Pointer(texture[0]).c_str(),
                Pointer(texture[1]).c_str(), Pointer(texture[2]).c_str(), u(colorOp[0]), u(colorOp[1]),
                u(colorOp[2]), u(alphaOp[0]), u(alphaOp[1]), u(alphaOp[2]));
    t += Format("; blend %u src %u dest %u; alphatest %u func %u ref %u; colorkey %u", u(alphaBlend),
                u(srcBlend), u(destBlend), u(alphaTest), u(alphaFunc), u(alphaRef), u(colorKey));
    t += Format("; z %u write %u func %u bias %u; fog %u mode %u; specular %u; perspective %u", u(zEnable),
                u(zWrite), u(zFunc), u(zBias), u(fog), u(fogMode), u(specular), u(perspective));
    t += Format("; cull %u fill %u shade %u; material %u; viewport %u,%u %ux%u", u(cull), u(fill), u(shade),
                u(material), u(viewportX), u(viewportY), u(viewportWidth), u(viewportHeight));
    return t;
}

std::string D3DCallRecord::Text() const {
    const unsigned st = static_cast<unsigned>(stage), v = static_cast<unsigned>(value);
    std::string t;
    switch (call) {
        case D3DCall::SetRenderState:
            t = Format("SetRenderState(%s, %u)", RenderStateName(state).c_str(), v);
            break;
        case D3DCall::SetTextureStageState:
            t = Format("SetTextureStageState(%u, %s, %u)", st, StageStateName(state).c_str(), v);
            break;
        case D3DCall::SetLightState:
            t = Format("SetLightState(%s, %u)", LightStateName(state).c_str(), v);
            break;
        case D3DCall::SetTransform:
            t = Format("SetTransform(%s)", NameIn(kTransforms, state).c_str());
            break;
        case D3DCall::SetTexture:
            t = Format("SetTexture(%u, %s)", st, Pointer(object).c_str());
            break;
        case D3DCall::SetCurrentViewport:
            t = Format("SetCurrentViewport(%s)", Pointer(object).c_str());
            break;
        case D3DCall::BeginScene:
            t = "BeginScene()";
            break;
        case D3DCall::EndScene:
            t = "EndScene()";
            break;
        case D3DCall::Draw:
            t = Format("Draw #%d", draw);
            break;
        case D3DCall::Clear:
            t = Format("Clear(%u rects, flags 0x%X)", static_cast<unsigned>(state), v);
            break;
        case D3DCall::TransformVertices:
            t = Format("TransformVertices(%u, flags 0x%X)", v, static_cast<unsigned>(state));
            break;
        case D3DCall::ComputeSphereVisibility:
            t = Format("ComputeSphereVisibility(%u)", v);
            break;
        case D3DCall::ValidateDevice:
            t = "ValidateDevice()";
            break;
    }
    if (result != D3D_OK) t += " = " + Result(result);
    return t;
}

D3DRecorder::D3DRecorder() : previous_(g_active) {
    g_active = this;
}

D3DRecorder::~D3DRecorder() {
    if (g_active == this) g_active = previous_;
}

D3DRecorder* D3DRecorder::Active() {
    return g_active;
}

void D3DRecorder::AddDraw(const D3DCallRecord& call, const D3DDrawRecord& draw) {
    D3DCallRecord c = call;
    c.draw = static_cast<int>(draws_.size());
    draws_.push_back(draw);
    calls_.push_back(c);
}

int D3DRecorder::Count(D3DCall call) const {
    int n = 0;
    for (const D3DCallRecord& c : calls_)
        n += c.call == call;
    return n;
}

int D3DRecorder::Count(D3DCall call, DWORD state) const {
    int n = 0;
    for (const D3DCallRecord& c : calls_)
        n += c.call == call && (call == D3DCall::SetTexture ? c.stage : c.state) == state;
    return n;
}

std::vector<DWORD> D3DRecorder::Values(D3DCall call, DWORD state) const {
    std::vector<DWORD> v;
    for (const D3DCallRecord& c : calls_)
        if (c.call == call && c.state == state) v.push_back(c.value);
    return v;
}

std::vector<std::pair<DWORD, DWORD>> D3DRecorder::StageStates(DWORD stage) const {
    std::vector<std::pair<DWORD, DWORD>> v;
    for (const D3DCallRecord& c : calls_)
        if (c.call == D3DCall::SetTextureStageState && c.stage == stage) v.emplace_back(c.state, c.value);
    return v;
}

std::vector<std::string> D3DRecorder::Lines() const {
    std::vector<std::string> lines;
    for (const D3DCallRecord& c : calls_)
        lines.push_back(c.call == D3DCall::Draw && c.draw >= 0 ? draws_[static_cast<size_t>(c.draw)].Text()
                                                               : c.Text());
    return lines;
}

void D3DRecorder::Clear() {
    calls_.clear();
    draws_.clear();
}

}  // namespace host
