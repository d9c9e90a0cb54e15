/* Behaviour of the generated pages: form checks before sending, the multiple-delete check
   boxes, the menu on small screens, and selects that submit their form. Written for the
   content security policy of the pages (no inline script): everything is attached here,
   reading data-* attributes the pages carry. The server checks every form again. */
(function () {
  'use strict';

  function each(list, fn) { Array.prototype.forEach.call(list, fn); }

  function format(text, caption) { return String(text || '').replace('%s', caption || ''); }

  /* Validation kinds, as the server knows them (inc/lib/validate.asp). */
  var patterns = {
    INTEGER: /^[-+]?\d+$/,
    FLOAT: /^[-+]?(\d+(\.\d*)?|\.\d+)([eE][-+]?\d+)?$/,
    NUMBER: /^[-+]?(\d+(\.\d*)?|\.\d+)([eE][-+]?\d+)?$/,
    CURRENCY: /^[-+]?(\d+(\.\d*)?|\.\d+)$/,
    TIME: /^([01]?\d|2[0-3]):[0-5]\d(:[0-5]\d)?$/,
    GUID: /^\{?[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\}?$/i,
    EMAIL: /^[^\s@<>"]+@[^\s@<>"]+\.[^\s@<>"]+$/,
    URL: /^(https?|ftp):\/\/[^\s<>"]+$/i,
    PHONE: /^[+()0-9 .\-\/]{3,32}$/,
    ZIP: /^[A-Za-z0-9 \-]{2,12}$/
  };

  function validDate(text, order) {
    var iso = /^(\d{4})-(\d{1,2})-(\d{1,2})([T ]\d{1,2}:\d{2}(:\d{2})?)?$/.exec(text);
    var y, m, d;
    if (iso) { y = +iso[1]; m = +iso[2]; d = +iso[3]; } else {
      var p = /^(\d{1,4})[\/.\-](\d{1,2})[\/.\-](\d{1,4})(\s+\d{1,2}:\d{2}(:\d{2})?)?$/.exec(text);
      if (!p) return false;
      if (order === 'ymd') { y = +p[1]; m = +p[2]; d = +p[3]; } else if (order === 'dmy') { d = +p[1]; m = +p[2]; y = +p[3]; } else { m = +p[1]; d = +p[2]; y = +p[3]; }
      if (String(y).length !== 4) return false;
    }
    var date = new Date(y, m - 1, d);
    return date.getFullYear() === y && date.getMonth() === m - 1 && date.getDate() === d;
  }

  function kindValid(kind, text) {
    if (text === '') return true;
    if (kind === 'DATE') return validDate(text, 'ymd');
    if (kind === 'USDATE') return validDate(text, 'mdy');
    if (kind === 'EURODATE') return validDate(text, 'dmy');
    var re = patterns[kind];
    return re ? re.test(text) : true;
  }

  function number(text) { return text === '' || isNaN(+text) ? null : +text; }

  /* The message of an input's first failed rule, or '' when it passes. */
  function check(input, form) {
    var value = input.type === 'checkbox' || input.type === 'radio' ? '' : String(input.value || '').trim();
    var caption = input.getAttribute('data-caption') || input.name;
    var own = input.getAttribute('data-msg');
    var kind = input.getAttribute('data-validate');
    if (input.hasAttribute('data-required')) {
      var empty = value === '';
      if (input.type === 'radio' || input.type === 'checkbox') {
        empty = !form.querySelector('input[name="' + CSS.escape(input.name) + '"]:checked');
      } else if (input.tagName === 'SELECT' && input.multiple) {
        empty = input.selectedOptions.length === 0;
      } else if (input.type === 'file') {
        empty = input.files.length === 0 && !input.hasAttribute('data-has-file');
      }
      if (empty) return own || format(form.getAttribute('data-msg-required'), caption);
    }
    if (value === '') return '';
    if (kind && !kindValid(kind, value)) return own || format(form.getAttribute('data-msg-invalid'), caption);
    var max = input.getAttribute('data-maxlength');
    if (max && value.length > +max) return own || format(form.getAttribute('data-msg-toolong'), caption);
    var lo = input.getAttribute('data-min'), hi = input.getAttribute('data-max');
    if (lo !== null || hi !== null) {
      var v = number(value);
      if (v !== null && ((lo !== null && number(lo) !== null && v < +lo) || (hi !== null && number(hi) !== null && v > +hi))) {
        return own || format(form.getAttribute('data-msg-range'), caption).replace('%1', lo || '').replace('%2', hi || '');
      }
    }
    return '';
  }

  function showError(input, message) {
    var field = input.closest('.field') || input.parentNode;
    var box = field.querySelector('.field-error.client');
    if (!message) {
      if (box) box.remove();
      field.classList.remove('invalid');
      input.removeAttribute('aria-invalid');
      return;
    }
    if (!box) {
      box = document.createElement('div');
      box.className = 'field-error client';
      box.setAttribute('role', 'alert');
      /* Inside the field's control, below the input, as the server writes its messages: the
         field itself is no box of its own (display: contents) but cells of the form's grid. */
      (field.querySelector('.control') || field).appendChild(box);
    }
    box.textContent = message;
    field.classList.add('invalid');
    input.setAttribute('aria-invalid', 'true');
  }

  function checkForm(form) {
    var first = null;
    var seen = {};
    each(form.querySelectorAll('[data-validate],[data-required],[data-maxlength],[data-min],[data-max]'), function (input) {
      if (input.disabled) return;
      if ((input.type === 'radio' || input.type === 'checkbox') && seen[input.name]) return;
      seen[input.name] = true;
      var message = check(input, form);
      showError(input, message);
      if (message && !first) first = input;
    });
    if (first) first.focus();
    return !first;
  }

  each(document.querySelectorAll('form[data-check]'), function (form) {
    form.setAttribute('novalidate', '');
    form.addEventListener('submit', function (e) {
      if (!checkForm(form)) e.preventDefault();
    });
    form.addEventListener('change', function (e) {
      var input = e.target;
      if (input.closest('.field') && input.closest('.field').classList.contains('invalid')) showError(input, check(input, form));
    });
  });

  /* Selects marked data-autosubmit send their form when changed. */
  each(document.querySelectorAll('select[data-autosubmit]'), function (select) {
    select.addEventListener('change', function () { select.form.submit(); });
  });

  /* Multiple delete: the heading's box ticks every row, and the button is usable only
     while some row is ticked. */
  each(document.querySelectorAll('form[data-multi]'), function (form) {
    var all = form.querySelector('input[data-check-all]');
    var button = form.querySelector('button[data-multi-button]');
    function boxes() { return form.querySelectorAll('input[name="key"]'); }
    function update() {
      var n = form.querySelectorAll('input[name="key"]:checked').length;
      if (button) button.disabled = n === 0;
      if (all) { all.checked = n > 0 && n === boxes().length; all.indeterminate = n > 0 && n < boxes().length; }
    }
    if (all) all.addEventListener('change', function () { each(boxes(), function (b) { b.checked = all.checked; }); update(); });
    form.addEventListener('change', update);
    update();
  });

  /* The menu button on small screens. */
  each(document.querySelectorAll('[data-menu-toggle]'), function (button) {
    var menu = document.getElementById(button.getAttribute('aria-controls'));
    button.addEventListener('click', function () {
      var open = button.getAttribute('aria-expanded') === 'true';
      button.setAttribute('aria-expanded', open ? 'false' : 'true');
      if (menu) menu.classList.toggle('open', !open);
    });
  });

  /* Search operators: the second box of a range shows only for BETWEEN. */
  each(document.querySelectorAll('select[data-operator]'), function (select) {
    var second = document.getElementById(select.getAttribute('data-operator'));
    function update() { if (second) second.hidden = select.value !== 'BETWEEN'; }
    select.addEventListener('change', update);
    update();
  });

  /* The print button of a report's printable version. */
  each(document.querySelectorAll('[data-print]'), function (button) {
    button.addEventListener('click', function () { window.print(); });
  });
})();
