/*
 * Keeps commands in one list in insertion order and looks them up by linear scan. Ids stay unique
 * because add replaces a matching id where it stands, and pages and page take their order from
 * list position.
 */
#include "WindowCommands.h"

namespace mox {

void WindowCommands::add(WindowCommand command)
{
    for (WindowCommand& existing : commands_)
        if (existing.id == command.id) {
            existing = std::move(command);
            return;
        }
    commands_.append(std::move(command));
}

void WindowCommands::add(const WindowCommands& other)
{
    // Going through add, a command of other whose id already exists here replaces that entry
    // instead of being appended.
    for (const WindowCommand& command : other.commands_)
        add(command);
}

QStringList WindowCommands::pages() const
{
    QStringList names;
    for (const WindowCommand& command : commands_)
        if (!names.contains(command.page))
            names.append(command.page);
    return names;
}

const WindowCommand* WindowCommands::find(const QString& id) const
{
    for (const WindowCommand& command : commands_)
        if (command.id == id)
            return &command;
    return nullptr;
}

QList<const WindowCommand*> WindowCommands::page(const QString& page) const
{
    QList<const WindowCommand*> found;
    for (const WindowCommand& command : commands_)
        if (command.page == page)
            found.append(&command);
    return found;
}

} // namespace mox
