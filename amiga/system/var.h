#pragma once

// Game variables by role, at their 68000 addresses. The rows are listed
// once, in vars.def; this header turns every row into a tag object V_<role>
// with typed accessors over the checked memory operations:
//
//   var_addr(V_x), AV_ADDR(x)   68000 address of the variable (a constant)
//   var_get(V_x), var_set(V_x, v)
//                               single values, with the row's width and sign
//   var_at(V_t, i)              address of element i of a table
//   var_get(V_t, i), var_set(V_t, i, v)
//                               single-value elements of a table
//   var_size(V_x)               bytes the row states (0: not stated)
//
// Example:
//   var_set(V_mem_block_count, var_get(V_mem_block_count) + 1);
//
// Every multi-byte value is big-endian in the image.

#include "amem.h"

#include <cstdint>
#include <type_traits>

enum class av_kind : uint8_t {
    u8,
    i8,
    u16,
    i16,
    u32,
    i32,
    ptr,
    text,
    rec,
    area
};

struct av_shape {
    av_kind kind;      // of one element (of the value itself for a non-table)
    uint16_t el_size;  // bytes of one element; 0 when the row does not say
    uint16_t count;    // elements of a table; 0 when open-ended
    uint16_t stride;   // bytes from one element to the next
    bool table;
};

// Bytes from the row's address to the end of its last element; 0 when not
// stated.
constexpr uint32_t av_shape_span(av_shape s)
{
    if (!s.table) return s.el_size;
    return s.count == 0 ? 0 : uint32_t(s.count - 1) * s.stride + s.el_size;
}

template <av_kind K, class T, uint16_t N>
struct avt_scalar {
    using value = T;
    static constexpr av_shape shape = {K, N, 1, N, false};
    static T rd(uint32_t a)
    {
        if constexpr (N == 1)
            return T(amem_rd8(a));
        else if constexpr (N == 2)
            return T(amem_rd16(a));
        else
            return T(amem_rd32(a));
    }
    static void wr(uint32_t a, T v)
    {
        if constexpr (N == 1)
            amem_wr8(a, uint8_t(v));
        else if constexpr (N == 2)
            amem_wr16(a, uint16_t(v));
        else
            amem_wr32(a, uint32_t(v));
    }
};

using avt_u8 = avt_scalar<av_kind::u8, uint8_t, 1>;
using avt_i8 = avt_scalar<av_kind::i8, int8_t, 1>;
using avt_u16 = avt_scalar<av_kind::u16, uint16_t, 2>;
using avt_i16 = avt_scalar<av_kind::i16, int16_t, 2>;
using avt_u32 = avt_scalar<av_kind::u32, uint32_t, 4>;
using avt_i32 = avt_scalar<av_kind::i32, int32_t, 4>;
using avt_ptr = avt_scalar<av_kind::ptr, uint32_t, 4>;

// Places that are not one number: reached by address only.
template <av_kind K, uint16_t N>
struct avt_block {
    static constexpr av_shape shape = {K, N, 1, N, false};
};
template <uint16_t N>
using avt_textn = avt_block<av_kind::text, N>;
template <uint16_t N>
using avt_rec = avt_block<av_kind::rec, N>;
using avt_area = avt_block<av_kind::area, 0>;

template <uint16_t N, class E, uint16_t S = E::shape.el_size>
struct avt_tab {
    using elem = E;
    static_assert(!E::shape.table && E::shape.el_size != 0, "table elements need a size");
    static_assert(S >= E::shape.el_size, "elements may not overlap");
    static constexpr av_shape shape = {E::shape.kind, E::shape.el_size, N, S, true};
};

#define AV_T_u8 avt_u8
#define AV_T_i8 avt_i8
#define AV_T_u16 avt_u16
#define AV_T_i16 avt_i16
#define AV_T_u32 avt_u32
#define AV_T_i32 avt_i32
#define AV_T_ptr avt_ptr
#define AV_T_TEXTN(n) avt_textn<n>
#define AV_T_REC(n) avt_rec<n>
#define AV_T_AREA avt_area
#define AV_T_TAB(n, el) avt_tab<n, AV_T_##el>
#define AV_T_STRIDE(n, el, k) avt_tab<n, AV_T_##el, k>
#define AV_T_LIST(el) avt_tab<0, AV_T_##el>

#define AV_VAR(role, type, address)                \
    struct avv_##role {                            \
        static constexpr const char* name = #role; \
        using type_t = AV_T_##type;                \
        static constexpr uint32_t addr = address;  \
        static_assert(address < AMEM_SIZE, #role); \
    };                                             \
    inline constexpr avv_##role V_##role{};
#include "vars.def"
#undef AV_VAR

#define AV_ADDR(role) (avv_##role::addr)

template <class R>
constexpr uint32_t var_addr(R)
{
    return R::addr;
}

template <class R>
constexpr uint32_t var_size(R)
{
    return av_shape_span(R::type_t::shape);
}

template <class T>
concept av_scalar_type = requires
{
    typename T::value;
};

template <class R>
inline auto var_get(R)
{
    static_assert(av_scalar_type<typename R::type_t>, "not a single value: use var_at or var_get(V, i)");
    return R::type_t::rd(R::addr);
}

template <class R, class V>
inline void var_set(R, V v)
{
    using T = typename R::type_t;
    static_assert(av_scalar_type<T>, "not a single value: use var_at or var_set(V, i, v)");
    T::wr(R::addr, typename T::value(v));
}

template <class R>
inline uint32_t var_at(R, int i)
{
    using T = typename R::type_t;
    static_assert(T::shape.table, "not a table");
    return R::addr + uint32_t(i) * T::shape.stride;
}

template <class R>
inline auto var_get(R r, int i)
{
    using E = typename R::type_t::elem;
    static_assert(av_scalar_type<E>, "table elements are not single values: use var_at");
    return E::rd(var_at(r, i));
}

template <class R, class V>
inline void var_set(R r, int i, V v)
{
    using E = typename R::type_t::elem;
    static_assert(av_scalar_type<E>, "table elements are not single values: use var_at");
    E::wr(var_at(r, i), typename E::value(v));
}

#undef AV_T_u8
#undef AV_T_i8
#undef AV_T_u16
#undef AV_T_i16
#undef AV_T_u32
#undef AV_T_i32
#undef AV_T_ptr
#undef AV_T_TEXTN
#undef AV_T_REC
#undef AV_T_AREA
#undef AV_T_TAB
#undef AV_T_STRIDE
#undef AV_T_LIST
