#include "storage/ordered_json_reader.h"

#include <bit>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pressiva::storage {
namespace {

// Objects up to this many members are searched member by member, as the ordered map does;
// larger ones get a hash index. Profile objects stay below it.
constexpr std::size_t LINEAR_SEARCH_MEMBERS = 16;

using Members = Json::object_t;
using MemberVector = std::vector<Members::value_type, Members::allocator_type>;

// nlohmann's SAX interface, building the document.
class DocumentBuilder {
public:
    explicit DocumentBuilder(Json& root) : root_(root) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t& /*text*/) {
        return put(Json(value));
    }
    bool string(Json::string_t& value) { return put(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t /*count*/) {
        open(put(Json::object()));
        return true;
    }
    bool key(Json::string_t& name) {
        Frame& frame = frames_.back();
        MemberVector& members = frame.value->get_ref<Members&>();
        if (const auto found = frame.find(members, name)) {
            member_ = &members[*found].second;
            repeated_name_ = true;
            return true;
        }
        members.emplace_back(std::move(name), nullptr);
        member_ = &members.back().second;
        if (members.size() > LINEAR_SEARCH_MEMBERS) {
            frame.index(members, members.size() - 1);
        }
        return true;
    }
    // A closed container gives back the room its growth left over: a document of many small
    // objects would otherwise hold a third more than it needs.
    bool end_object() {
        frames_.back().value->get_ref<Members&>().shrink_to_fit();
        frames_.pop_back();
        return true;
    }

    bool start_array(std::size_t /*count*/) {
        open(put(Json::array()));
        return true;
    }
    bool end_array() {
        frames_.back().value->get_ref<Json::array_t&>().shrink_to_fit();
        frames_.pop_back();
        return true;
    }

    bool repeated_name() const { return repeated_name_; }

    template <class Exception>
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const Exception& /*error*/) {
        return false;
    }

private:
    // An open container. A large object keeps an index of its members: open addressing over
    // their positions, with no copy of their names, so that it costs a few bytes a member
    // and one allocation however many members there are.
    struct Frame {
        Json* value = nullptr;
        std::vector<std::size_t> table; // member position + 1 in each slot; 0: free

        std::optional<std::size_t> find(const MemberVector& members,
                                        const std::string& name) const {
            if (table.empty()) {
                for (std::size_t i = 0; i < members.size(); ++i) {
                    if (members[i].first == name) {
                        return i;
                    }
                }
                return std::nullopt;
            }
            for (std::size_t slot = first_slot(name);; slot = (slot + 1) & (table.size() - 1)) {
                if (table[slot] == 0) {
                    return std::nullopt;
                }
                if (members[table[slot] - 1].first == name) {
                    return table[slot] - 1;
                }
            }
        }
        // Indexes the member at `position`, growing the index to stay at most half full.
        void index(const MemberVector& members, std::size_t position) {
            if (2 * (position + 1) > table.size()) {
                table.assign(std::bit_ceil(4 * (position + 1)), 0);
                for (std::size_t i = 0; i < position; ++i) {
                    put(members[i].first, i);
                }
            }
            put(members[position].first, position);
        }
        void put(const std::string& name, std::size_t position) {
            std::size_t slot = first_slot(name);
            while (table[slot] != 0) {
                slot = (slot + 1) & (table.size() - 1);
            }
            table[slot] = position + 1;
        }
        std::size_t first_slot(const std::string& name) const {
            return std::hash<std::string>{}(name) & (table.size() - 1);
        }
    };

    // Stores a value where the text puts it: the root, the next element of the open array, or
    // the member whose name came last. Returns where it went.
    Json* put(Json&& value) {
        if (frames_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& container = *frames_.back().value;
        if (container.is_array()) {
            auto& elements = container.get_ref<Json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *member_ = std::move(value);
        return member_;
    }

    // The parent's storage does not grow while a child is open, so `value` stays valid.
    void open(Json* value) { frames_.push_back(Frame{value, {}}); }

    Json& root_;
    std::vector<Frame> frames_;
    Json* member_ = nullptr;
    bool repeated_name_ = false;
};

} // namespace

std::optional<Json> parse_ordered_json(std::string_view text, bool* repeated_name) {
    Json document;
    DocumentBuilder builder(document);
    if (!Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                         /*strict=*/true, /*ignore_comments=*/false)) {
        return std::nullopt;
    }
    if (repeated_name != nullptr) {
        *repeated_name = builder.repeated_name();
    }
    return document;
}

} // namespace pressiva::storage
