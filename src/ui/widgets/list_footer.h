#pragma once

// What the end of a paged list shows; list logics hold it, RefreshList draws it.
enum class ListFooter { hidden, idle, loading, failed, noMore };
