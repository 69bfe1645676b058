// The data exchange: controls bound to values both ways, and the validations with the
// framework's messages.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "host/crt.h"
#include "host/dialogs.h"

namespace host {

using namespace dialogs;

namespace {

// The caption of the validation messages: the application's name.
const char* AppName() {
    CWinApp* app = AfxGetApp();
    return app && app->m_pszAppName ? app->m_pszAppName : "MURROX";
}

// Shows a validation message ("%1" and "%2" replaced) and fails the exchange.
[[noreturn]] void Refuse(CDataExchange* pDX, const std::string& text, const std::string& a = "",
                         const std::string& b = "") {
    std::string message = text;
    // Each mark is replaced once, "%1" before "%2": with "1" and "10" the range text ends in
    // "between 1 and 10."
    for (auto [mark, value] : {std::pair<const char*, const std::string*>{"%1", &a}, {"%2", &b}}) {
        size_t at = message.find(mark);
        if (at != std::string::npos) message.replace(at, 2, *value);
    }
    // The message has to come before Fail, which throws: UpdateData catches that exception and
    // shows nothing itself.
    MessageBoxA(pDX->m_pDlgWnd ? pDX->m_pDlgWnd->m_hWnd : nullptr, message.c_str(), AppName(),
                MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// An optional sign and digits with blanks around, within the range of int.
bool ParseInt(const std::string& text, int& value) {
    size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    while (n > i && IsBlank(text[n - 1])) --n;
    // For " -12 " the trimmed range is i = 1, n = 4 and the digits begin at 2. Blank text or a
    // lone sign leaves no digits and fails below.
    size_t digits = i < n && (text[i] == '+' || text[i] == '-') ? i + 1 : i;
    if (digits >= n) return false;
    for (size_t k = digits; k < n; ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    // strtoll reports overflow through errno and does not clear it, so an old ERANGE would refuse
    // a good number. Values such as 2147483648 fit a long long and are refused by the int limits.
    errno = 0;
    long long v = std::strtoll(text.substr(i, n - i).c_str(), nullptr, 10);
    if (errno == ERANGE || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(v);
    return true;
}

// A decimal number (digits, a point, an exponent) with blanks around, finite as a float.
bool ParseFloat(const std::string& text, float& value) {
    size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    while (n > i && IsBlank(text[n - 1])) --n;
    if (i >= n) return false;
    const std::string body = text.substr(i, n - i);
    // strtod would also accept "inf", "nan" and hexadecimal such as "0x10"; this filter turns them
    // away first.
    if (body.find_first_not_of("+-0123456789.eE") != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(body.c_str(), &end);
    // The whole text must be used up: "1-2" stops at the second sign. 1e39 is a finite double but
    // beyond the largest float, so it is refused too.
    if (!end || *end != '\0' || errno == ERANGE || !std::isfinite(v) ||
        std::fabs(v) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(v);
    return true;
}

// A missing control reads as empty text, which the number exchanges then refuse.
std::string TextOf(CDataExchange* pDX, int id) {
    Control* c = pDX->PrepareEditCtrl(id);
    return c ? c->text : std::string();
}

void SetText(CDataExchange* pDX, int id, const std::string& text) {
    if (Control* c = pDX->PrepareEditCtrl(id)) c->text = text;
}

int IndexExchange(CDataExchange* pDX, int id, int& index) {
    Control* c = pDX->PrepareCtrl(id);
    if (!c) return 0;
    // Loading moves the caret along with the selection. An index outside the rows clears both:
    // with three rows, 3 becomes -1.
    if (pDX->m_bSaveAndValidate)
        index = c->sel;
    else
        c->sel = c->caret = ItemAt(*c, index) ? index : -1;
    return 1;
}

}  // namespace

Control* CDataExchange::PrepareCtrl(int id) {
    // The id is kept even when no control has it, since Fail and the DDV functions refer to the
    // last exchange through it.
    m_idLastControl = id;
    m_bEditLastControl = FALSE;
    return m_pDlgWnd ? m_pDlgWnd->Find(id) : nullptr;
}

Control* CDataExchange::PrepareEditCtrl(int id) {
    Control* c = PrepareCtrl(id);
    // Set after PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return c;
}

void CDataExchange::Fail() {
    if (m_pDlgWnd) {
        m_pDlgWnd->SetFocusTo(m_idLastControl);
        // A page's controls take the keys through the sheet that shows them.
        auto* page = dynamic_cast<CPropertyPage*>(m_pDlgWnd);
        if (CPropertySheet* sheet = page ? page->GetParentSheet() : nullptr) sheet->SetFocusTo(m_idLastControl);
    }
    // Thrown as a heap pointer because UpdateData catches a CException* and calls Delete on it.
    throw new CException("The data exchange failed.");
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    // Always the control shown now: a dialog run again has built its controls anew.
    if (auto* item = dynamic_cast<CDialogItem*>(&control)) item->Attach(pDX->PrepareCtrl(id));
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    Control* c = pDX->PrepareCtrl(id);
    if (!c) return;
    // Loading turns every nonzero value into 1, while saving copies the check state as it stands.
    if (pDX->m_bSaveAndValidate)
        value = c->check;
    else
        c->check = value ? 1 : 0;
}

void DDX_LBIndex(CDataExchange* pDX, int id, int& index) {
    IndexExchange(pDX, id, index);
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
    IndexExchange(pDX, id, index);
}

void DDX_CBString(CDataExchange* pDX, int id, std::string& value) {
    Control* c = pDX->PrepareCtrl(id);
    if (!c) return;
    if (pDX->m_bSaveAndValidate) {
        Item* i = ItemAt(*c, c->sel);
        value = i ? i->text : std::string();
        return;
    }
    // The first row that begins with the value wins: of "Low", "High" and "Highest", "high"
    // selects row 1. An empty value compares no characters and so matches the first row. With no
    // match the selection stays cleared.
    c->sel = -1;
    for (size_t k = 0; k < c->items.size(); ++k)
        if (strnicmp(c->items[k].text.c_str(), value.c_str(), value.size()) == 0) {
            c->sel = c->caret = static_cast<int>(k);
            break;
        }
}

void DDX_Slider(CDataExchange* pDX, int id, int& value) {
    Control* c = pDX->PrepareCtrl(id);
    if (!c) return;
    // Loading clamps what the control gets and leaves the variable alone: 130 in a range of 0 to
    // 100 shows as 100. The range must already be set, with its minimum not above its maximum.
    if (pDX->m_bSaveAndValidate)
        value = c->pos;
    else
        c->pos = std::clamp(value, c->rangeMin, c->rangeMax);
}

void DDX_Text(CDataExchange* pDX, int id, int& value) {
    if (!pDX->m_bSaveAndValidate) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d", value);
        SetText(pDX, id, buf);
        return;
    }
    // Parsed into a local, so a refused text leaves the caller's value as it was; Refuse does not
    // return.
    int v = 0;
    if (!ParseInt(TextOf(pDX, id), v)) Refuse(pDX, "Please enter an integer.");
    value = v;
}

void DDX_Text(CDataExchange* pDX, int id, float& value) {
    if (!pDX->m_bSaveAndValidate) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(value));
        SetText(pDX, id, buf);
        return;
    }
    float v = 0;
    if (!ParseFloat(TextOf(pDX, id), v)) Refuse(pDX, "Please enter a number.");
    value = v;
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    if (pDX->m_bSaveAndValidate)
        value = TextOf(pDX, id);
    else
        SetText(pDX, id, value);
}

void DDX_Text(CDataExchange* pDX, int id, char* value, int maxLen) {
    // A length of 0 must stop here, or maxLen - 1 below would wrap to a huge size.
    if (!value || maxLen <= 0) return;
    if (!pDX->m_bSaveAndValidate) {
        // strnlen keeps the read inside the buffer even when it holds no terminator.
        SetText(pDX, id, std::string(value, strnlen(value, static_cast<size_t>(maxLen))));
        return;
    }
    // The buffer is maxLen bytes: at most maxLen - 1 characters and the terminator, as the
    // framework's own.
    std::string text = TextOf(pDX, id);
    // A longer text is cut without a message: ten characters into 8 bytes leave 7 and the
    // terminator.
    size_t n = std::min(text.size(), static_cast<size_t>(maxLen) - 1);
    std::memcpy(value, text.data(), n);
    value[n] = '\0';
}

// Call it right after the DDX call for the same control, because a refusal puts the focus on the
// last control prepared. Both bounds are allowed values, and loading checks nothing.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    Refuse(pDX, "Please enter an integer between %1 and %2.", std::to_string(minVal), std::to_string(maxVal));
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int chars) {
    if (!pDX->m_bSaveAndValidate) {
        // The flag keeps the limit off lists, sliders and other controls that went through
        // PrepareCtrl alone.
        if (pDX->m_bEditLastControl && pDX->m_pDlgWnd)
            if (Control* c = pDX->m_pDlgWnd->Find(pDX->m_idLastControl)) c->limit = std::max(0, chars);
        return;
    }
    if (static_cast<int>(value.size()) > chars) Refuse(pDX, "Please enter no more than %1 characters.", std::to_string(chars));
}

void DDV_MaxChars(CDataExchange* pDX, const char* value, int chars) {
    DDV_MaxChars(pDX, std::string(value ? value : ""), chars);
}

}  // namespace host
