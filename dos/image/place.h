#pragma once

// Game variables, tables and texts by role, at their places in the loaded
// executable. The places themselves are listed once, in places.def; this
// header turns every row into a tag object P_<role> and resolves it at
// compile time to the linear address of the current build's column. A role
// whose column is NONE in this build does not compile.
//
//   img_addr(P_x), VK_ADDR(x)  linear address of the place (a constant)
//   img_off(P_x)               its offset in its segment (what the game stores
//                              when it keeps "the data-segment offset of x")
//   img_ptr(P_x)               far pointer segment:offset of the place
//   img_get(P_x), img_set(P_x, v)
//                              scalar rows, with the row's width and sign;
//                              far-pointer rows read and write a farptr
//   img_at(P_t, i)             linear address of element i of a table; the
//                              offset wraps inside the segment as the game's
//                              16-bit arithmetic does
//   img_get(P_t, i), img_set(P_t, i, v)
//                              scalar elements of a table
//   img_parts(P_x)             every listed place of a row that has several
//                              (texts or pointers that are not evenly spaced)
//   img_size(P_x)              bytes the row states (0: not stated)
//   img_ds(off)                linear address of DS:off in this build
//
// Examples:
//   img_set(P_timer_ticks, uint16_t(img_get(P_timer_ticks) + 1));
//   int8_t steer = img_get(P_steer_by_code, code);
//
// Every multi-byte value is little-endian in the image.

#include "build.h"
#include "mem.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

// ---- columns and place forms ----------------------------------------------

enum class vk_col : uint8_t {
    ega,
    cga
};
inline constexpr vk_col VK_COL = VK_BUILD == VK_BUILD_EGA ? vk_col::ega : vk_col::cga;

// Both data segments are needed here (the tests check the other column
// too); the build table stays the authority for the current one.
inline constexpr uint16_t vk_col_dgroup(vk_col c) { return c == vk_col::ega ? 0x1C9A : 0x1A8A; }
static_assert(vk_col_dgroup(VK_COL) == vk_build.dgroup, "data segment differs from the build table");

// DS:xxxx, 1000:xxxx and the BIOS data area 0040:xxxx.
enum class vk_form : uint8_t {
    none,
    ds,
    seg1000,
    seg0040
};

// The most places one row lists (the credits texts).
inline constexpr int VK_MAX_PARTS = 17;

struct vk_at {
    vk_form form = vk_form::none;
    uint8_t count = 0;  // listed places; the first is the row's own
    uint16_t off[VK_MAX_PARTS] = {};
};

constexpr vk_at vk_at_make(vk_form form, std::initializer_list<uint16_t> offs)
{
    vk_at a;
    a.form = form;
    for (uint16_t o : offs) {
        if (a.count == VK_MAX_PARTS)
            throw "too many places in one row";  // not a constant: fails to compile
        a.off[a.count++] = o;
    }
    return a;
}

constexpr uint16_t vk_form_seg(vk_form f, vk_col c)
{
    switch (f) {
    case vk_form::ds: return vk_col_dgroup(c);
    case vk_form::seg1000: return VK_LOAD_SEG;
    case vk_form::seg0040: return 0x0040;
    case vk_form::none: break;
    }
    return 0;
}

constexpr uint32_t vk_at_lin(const vk_at& a, vk_col c, int part = 0)
{
    return uint32_t(vk_form_seg(a.form, c)) * 16 + a.off[part];
}

// ---- widths -----------------------------------------------------------------

enum class vk_kind : uint8_t {
    u8,
    i8,
    u16,
    i16,
    u32,
    i32,
    far,
    segoff,
    code,
    text,
    name,
    rec,
    area
};

struct vk_shape {
    vk_kind kind;      // of one element (of the value itself for a non-table)
    uint16_t el_size;  // bytes of one element; 0 when the row does not say
    uint16_t count;    // elements of a table; 0 when open-ended
    bool table;
};

// Bytes the row states; 0 when it does not.
constexpr uint32_t vk_shape_bytes(vk_shape s) { return uint32_t(s.el_size) * (s.table ? s.count : 1); }

template <vk_kind K, class T, uint16_t N>
struct vkt_scalar {
    using value = T;
    static constexpr vk_shape shape = {K, N, 1, false};
    static T rd(uint32_t lin)
    {
        if constexpr (K == vk_kind::segoff)
            return far_make(mem_rd16(lin), mem_rd16(lin + 2));
        else if constexpr (N == 1)
            return T(mem_rd8(lin));
        else if constexpr (N == 2)
            return T(mem_rd16(lin));
        else
            return T(mem_rd32(lin));
    }
    static void wr(uint32_t lin, T v)
    {
        if constexpr (K == vk_kind::segoff) {
            mem_wr16(lin, far_seg(v));
            mem_wr16(lin + 2, far_off(v));
        } else if constexpr (N == 1) {
            mem_wr8(lin, uint8_t(v));
        } else if constexpr (N == 2) {
            mem_wr16(lin, uint16_t(v));
        } else {
            mem_wr32(lin, uint32_t(v));
        }
    }
};

using vkt_u8 = vkt_scalar<vk_kind::u8, uint8_t, 1>;
using vkt_i8 = vkt_scalar<vk_kind::i8, int8_t, 1>;
using vkt_u16 = vkt_scalar<vk_kind::u16, uint16_t, 2>;
using vkt_i16 = vkt_scalar<vk_kind::i16, int16_t, 2>;
using vkt_u32 = vkt_scalar<vk_kind::u32, uint32_t, 4>;
using vkt_i32 = vkt_scalar<vk_kind::i32, int32_t, 4>;
using vkt_far = vkt_scalar<vk_kind::far, farptr, 4>;        // offset word first
using vkt_segoff = vkt_scalar<vk_kind::segoff, farptr, 4>;  // segment word first
using vkt_code = vkt_scalar<vk_kind::code, uint16_t, 2>;

// Places that are not one number: reached by address only.
template <vk_kind K, uint16_t N>
struct vkt_block {
    static constexpr vk_shape shape = {K, N, 1, false};
};
using vkt_text = vkt_block<vk_kind::text, 0>;  // NUL-terminated, size not stated
template <uint16_t N>
using vkt_textn = vkt_block<vk_kind::text, N>;
using vkt_name = vkt_block<vk_kind::name, 4>;  // four characters, no NUL counted
template <uint16_t N>
using vkt_rec = vkt_block<vk_kind::rec, N>;
using vkt_area = vkt_block<vk_kind::area, 0>;

template <uint16_t N, class E>
struct vkt_tab {
    using elem = E;
    static_assert(!E::shape.table && E::shape.el_size != 0, "table elements need a size");
    static constexpr vk_shape shape = {E::shape.kind, E::shape.el_size, N, true};
};

// A row whose width differs between the builds.
template <class A, class B>
struct vkt_split {
};

template <class T, vk_col C>
struct vk_in_t {
    using type = T;
};
template <class A, class B, vk_col C>
struct vk_in_t<vkt_split<A, B>, C> {
    using type = std::conditional_t<C == vk_col::ega, A, B>;
};
template <class T, vk_col C>
using vk_in = typename vk_in_t<T, C>::type;

// ---- the rows -----------------------------------------------------------------

#define VK_T_u8 vkt_u8
#define VK_T_i8 vkt_i8
#define VK_T_u16 vkt_u16
#define VK_T_i16 vkt_i16
#define VK_T_u32 vkt_u32
#define VK_T_i32 vkt_i32
#define VK_T_far vkt_far
#define VK_T_segoff vkt_segoff
#define VK_T_code vkt_code
#define VK_T_TEXT vkt_text
#define VK_T_TEXTN(n) vkt_textn<n>
#define VK_T_NAME vkt_name
#define VK_T_REC(n) vkt_rec<n>
#define VK_T_AREA vkt_area
#define VK_T_TAB(n, el) vkt_tab<n, VK_T_##el>
#define VK_T_LIST(el) vkt_tab<0, VK_T_##el>
#define VK_T_SPLIT(a, b) vkt_split<VK_T_##a, VK_T_##b>

#define VK_F_NONE \
    vk_at {}
#define VK_F_DS(...) vk_at_make(vk_form::ds, {__VA_ARGS__})
#define VK_F_SEG1000(...) vk_at_make(vk_form::seg1000, {__VA_ARGS__})
#define VK_F_SEG0040(...) vk_at_make(vk_form::seg0040, {__VA_ARGS__})

#define VK_PLACE(role, type, ega, cga)              \
    struct vkp_##role {                             \
        static constexpr const char* name = #role;  \
        using type_t = VK_T_##type;                 \
        static constexpr vk_at at_ega = VK_F_##ega; \
        static constexpr vk_at at_cga = VK_F_##cga; \
    };                                              \
    inline constexpr vkp_##role P_##role{};
#include "places.def"
#undef VK_PLACE

// ---- resolving a row in this build ----------------------------------------------

template <class R>
constexpr const vk_at& vk_here()
{
    return VK_COL == vk_col::ega ? R::at_ega : R::at_cga;
}

template <class R>
using vk_type = vk_in<typename R::type_t, VK_COL>;

template <class R>
consteval uint32_t vk_resolve()
{
    static_assert(vk_here<R>().form != vk_form::none, "this place does not exist in this build");
    return vk_at_lin(vk_here<R>(), VK_COL);
}
template <class R>
inline constexpr uint32_t vk_addr_v = vk_resolve<R>();

#define VK_ADDR(role) (vk_addr_v<vkp_##role>)

template <class R>
constexpr uint32_t img_addr(R)
{
    return vk_addr_v<R>;
}

template <class R>
constexpr uint16_t img_off(R)
{
    (void)vk_addr_v<R>;
    return vk_here<R>().off[0];
}

template <class R>
constexpr farptr img_ptr(R)
{
    (void)vk_addr_v<R>;
    return far_make(vk_form_seg(vk_here<R>().form, VK_COL), vk_here<R>().off[0]);
}

template <class R>
constexpr uint32_t img_size(R)
{
    (void)vk_addr_v<R>;
    return vk_shape_bytes(vk_type<R>::shape);
}

template <class R>
constexpr auto img_parts(R)
{
    (void)vk_addr_v<R>;
    constexpr vk_at a = vk_here<R>();
    std::array<uint32_t, a.count> lin{};
    for (int k = 0; k < a.count; ++k)
        lin[k] = vk_at_lin(a, VK_COL, k);
    return lin;
}

inline constexpr uint32_t img_ds(uint16_t off) { return uint32_t(vk_build.dgroup) * 16 + off; }

template <class T>
concept vk_scalar_type = requires
{
    typename T::value;
};

template <class R>
inline auto img_get(R)
{
    static_assert(vk_scalar_type<vk_type<R>>, "not a single value: use img_at or img_get(P, i)");
    return vk_type<R>::rd(vk_addr_v<R>);
}

template <class R, class V>
inline void img_set(R, V v)
{
    using T = vk_type<R>;
    static_assert(vk_scalar_type<T>, "not a single value: use img_at or img_set(P, i, v)");
    T::wr(vk_addr_v<R>, typename T::value(v));
}

template <class R>
inline uint32_t img_at(R, int i)
{
    using T = vk_type<R>;
    static_assert(T::shape.table, "not a table");
    constexpr uint32_t seg = uint32_t(vk_form_seg(vk_here<R>().form, VK_COL)) * 16;
    constexpr uint32_t off = vk_addr_v<R> - seg;
    return seg + uint16_t(off + uint32_t(i) * T::shape.el_size);
}

template <class R>
inline auto img_get(R r, int i)
{
    using E = typename vk_type<R>::elem;
    static_assert(vk_scalar_type<E>, "table elements are not single values: use img_at");
    return E::rd(img_at(r, i));
}

template <class R, class V>
inline void img_set(R r, int i, V v)
{
    using E = typename vk_type<R>::elem;
    static_assert(vk_scalar_type<E>, "table elements are not single values: use img_at");
    E::wr(img_at(r, i), typename E::value(v));
}

#undef VK_T_u8
#undef VK_T_i8
#undef VK_T_u16
#undef VK_T_i16
#undef VK_T_u32
#undef VK_T_i32
#undef VK_T_far
#undef VK_T_segoff
#undef VK_T_code
#undef VK_T_TEXT
#undef VK_T_TEXTN
#undef VK_T_NAME
#undef VK_T_REC
#undef VK_T_AREA
#undef VK_T_TAB
#undef VK_T_LIST
#undef VK_T_SPLIT
#undef VK_F_NONE
#undef VK_F_DS
#undef VK_F_SEG1000
#undef VK_F_SEG0040
