#pragma once
// Ownership of GMime and GLib objects, so that every reference is released on
// every path, exceptions included.
// Qt's "signals" keyword would clash with a field of the same name in GIO's
// headers, which GMime includes.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <memory>

namespace mox {

// GMime must be set up before its first use. It is set up once and never shut
// down: message objects may live until the program ends.
inline void EnsureGMimeReady()
{
    static const bool ready = [] {
        g_mime_init();
        return true;
    }();
    (void)ready;
}

struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};

// Holds one reference of a GObject (a GMime object, stream, parser, address).
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller owns, such as the result of a *_new call.
template <typename T>
GObjectPtr<T> AdoptGObject(T* object)
{
    return GObjectPtr<T>(object);
}

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

struct FormatOptionsFree {
    void operator()(GMimeFormatOptions* options) const { g_mime_format_options_free(options); }
};
using FormatOptionsPtr = std::unique_ptr<GMimeFormatOptions, FormatOptionsFree>;

struct ParserOptionsFree {
    void operator()(GMimeParserOptions* options) const { g_mime_parser_options_free(options); }
};
using ParserOptionsPtr = std::unique_ptr<GMimeParserOptions, ParserOptionsFree>;

struct GDateTimeUnref {
    void operator()(GDateTime* dateTime) const
    {
        if (dateTime)
            g_date_time_unref(dateTime);
    }
};
using GDateTimePtr = std::unique_ptr<GDateTime, GDateTimeUnref>;

} // namespace mox
